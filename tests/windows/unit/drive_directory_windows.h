// The directory the system keeps for a drive that is not the current one, in the environment
// variable "=X:" as a command interpreter leaves it, set for the tests without <windows.h> in the
// test files that meet backend.h.
#pragma once

#include <string>

// Drive `drive`'s kept directory becomes `path` (a full path on that drive); false when the
// system refuses it.
bool KeepDriveDirectory(char drive, const std::string& path);
