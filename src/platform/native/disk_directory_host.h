// What a native host gives the shared directory change (disk_directories): its drive table, the
// walk into a directory, and the process's working directory.
#pragma once

#include "platform/bounded_text.h"
#include "platform/dos_codes.h"

// The drive table: letters in either case, the current drive in upper case.
bool DriveExists(char letter);
char CurrentDrive();
void SelectDrive(char letter);

// The process's working directory becomes the drive's current directory, so that the programs it
// starts inherit it.
DosCode EnterDriveDirectory(char letter);

// The directory part of a change, on the current drive or the one `path` names (already made
// current): once the whole path is entered and found a directory the layer may use, it becomes
// the drive's current directory, and the process's when the drive is current.
DosCode ChangeWithinDrive(Text path);
