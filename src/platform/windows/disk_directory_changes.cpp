// This host's side of a directory change (native/disk_directory_host.h): the new directory by its
// full path, which must be a directory the trust rule lets the layer use.
#include "platform/native/disk_directory_host.h"
#include "platform/windows/disk_drives.h"
#include "platform/windows/disk_errors.h"
#include "platform/windows/disk_host_calls.h"
#include "platform/windows/disk_trust.h"

DosCode EnterDriveDirectory(char letter) {
  return DosCodeOfSystemError(HostSetCurrentDirectory(DriveDirectory(letter)));
}

DosCode ChangeWithinDrive(Text path) {
  FullPath full;
  DosCode code = FullPathOf(path, &full);
  if (code != kSuccess) return code;
  uint32_t attributes = 0;
  if (HostAttributes(full.path, &attributes) != SystemError::kNone ||
      !(attributes & kDirectoryAttribute))
    return kPathNotFound;
  code = CheckDirectory(full.path);
  if (code != kSuccess) return code;
  if (full.drive == CurrentDrive()) {
    code = DosCodeOfSystemError(HostSetCurrentDirectory(full.path));
    if (code != kSuccess) return code == kFileNotFound ? kPathNotFound : code;
  }
  SetDriveDirectory(full.drive, full.path);
  return kSuccess;
}
