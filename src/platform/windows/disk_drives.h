// DOS's drives and paths on Windows: one current drive and a current directory per drive, kept
// here as DOS keeps them, and DOS paths made full ("C:\BBS\LORD") against them.
#pragma once

#include <string>

#include "platform/bounded_text.h"
#include "platform/dos_codes.h"
#include "platform/native/disk_directory_host.h"

// A DOS path made full: its drive letter (upper case) and "X:\NAME\NAME", upper case as DOS
// makes every name it is given.
struct FullPath {
  char drive;
  std::string path;
};

// The process's current directory becomes the current drive's; false when it is on no drive.
bool StartDrives();

// DriveExists (against the system's drives), CurrentDrive and SelectDrive:
// native/disk_directory_host.h.

// The drive's current directory, full; learnt from the system the first time it is asked.
const std::string& DriveDirectory(char drive);
void SetDriveDirectory(char drive, const std::string& path);

// Both separators; a leading one starts at the drive's root; "." and ".." as in DOS (".." at a
// root is kPathNotFound, as is a NUL and a name the system would alter, ending in a dot or a
// blank); a drive that does not exist is kInvalidDrive.
DosCode FullPathOf(Text dosPath, FullPath* full);
