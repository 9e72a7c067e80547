// The drive table: which letters exist, the held host directory of each one's root, and the
// current drive and the held current directory of each drive, as DOS keeps them.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/native/disk_directory_host.h"

// One drive letter: whether it exists, its root and its current directory, held by descriptor
// (-1 for one that could not be held). The current directory is kept as DOS keeps it, as the
// names entered to reach it: the chain holds the directory it started from, then the directory
// each name led to, the current one last.
struct Drive {
  bool exists;
  int root;
  std::vector<int> chain;
};

// The table's entry of `letter` (A-Z in either case); the table starts on first use.
Drive& DriveOf(char letter);

// C: alone, current, in the process's working directory, C: being the host's root: the table
// as the program starts. Directories held before are closed. False when the working directory
// no longer exists.
bool StartDrives();

// DriveExists, CurrentDrive and SelectDrive: native/disk_directory_host.h.

int DriveRoot(char letter);
// The last member of the drive's chain.
int DriveDirectory(char letter);
const std::vector<int>& DriveChain(char letter);
// The drive's chain from now on: its first `kept` members, then `entered`, which the table takes
// over (`entered` is left empty). The members left out are closed.
void SetDriveChain(char letter, size_t kept, std::vector<int>* entered);
// True when `directory` is the drive's root, where ".." leads nowhere.
bool IsDriveRoot(char letter, int directory);
