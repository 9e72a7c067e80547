/*
 * Writes one variable into this process's own environment.
 */
#include "drive_directory_windows.h"

#include <windows.h>

bool KeepDriveDirectory(char drive, const std::string& path) {
  const std::wstring name = {L'=', static_cast<wchar_t>(drive), L':'};
  // Each char widens by itself, so `path` must be ASCII.
  return SetEnvironmentVariableW(name.c_str(), std::wstring(path.begin(), path.end()).c_str()) != 0;
}
