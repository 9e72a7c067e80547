// The drive table: which letters exist, the held host directory of each one's root, and the
// current drive and the held current directory of each drive, as DOS keeps them.
#pragma once

// One drive letter: whether it exists and its root and current directory, held by descriptor
// (-1 for one that could not be held).
struct Drive {
  bool exists;
  int root;
  int directory;
};

// The table's entry of `letter` (A-Z in either case); the table starts on first use.
Drive& DriveOf(char letter);

// C: alone, current, in the process's working directory, C: being the host's root: the table
// as the program starts. Directories held before are closed. False when the working directory
// no longer exists.
bool StartDrives();

bool DriveExists(char letter);
char CurrentDrive();
void SelectDrive(char letter);

int DriveRoot(char letter);
int DriveDirectory(char letter);
// The drive's current directory from now on; the table holds `directory` and closes the last.
void SetDriveDirectory(char letter, int directory);
// True when `directory` is the drive's root, where ".." leads nowhere.
bool IsDriveRoot(char letter, int directory);
