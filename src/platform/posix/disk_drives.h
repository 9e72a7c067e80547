// The drive table: which letters exist, where each one's root is on the host, and the current
// drive and the current directory of each drive, as DOS keeps them.
#pragma once

#include <string>
#include <vector>

// One drive letter: whether it exists, where its root is on the host and its current directory.
struct Drive {
  bool exists;
  std::string root;  // host directory without its final "/"; empty for the host's root
  std::vector<std::string> directory;
};

// The table's entry of `letter` (A-Z in either case); the table starts on first use.
Drive& DriveOf(char letter);

// C: alone, current, in the process's working directory: the table as the program starts.
void StartDrives();

bool DriveExists(char letter);
char CurrentDrive();
void SelectDrive(char letter);

// Names below the drive's root, as spelled on the host.
const std::vector<std::string>& DriveDirectory(char letter);
// After the process has entered that directory.
void SetDriveDirectory(char letter, const std::vector<std::string>& names);

// The host path of `names` below the root of drive `letter`.
std::string HostPathOf(char letter, const std::vector<std::string>& names);
