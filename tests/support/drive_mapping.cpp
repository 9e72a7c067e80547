#include "support/drive_mapping.h"

#include <cstdlib>
#include <string>

#include "platform/posix/disk_drives.h"

void MapDriveForTest(char letter, const char* hostDirectory) {
  // The root spelt without links, "." or ".." and with no final "/".
  char* resolved = realpath(hostDirectory, nullptr);
  std::string root(resolved != nullptr ? resolved : hostDirectory);
  free(resolved);
  while (!root.empty() && root.back() == '/') root.pop_back();
  DriveOf(letter) = Drive{true, root, {}};
}

void ResetDrivesForTest() {
  StartDrives();
}
