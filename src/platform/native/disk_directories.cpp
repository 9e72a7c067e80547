// The drive part of a directory change, as DOS keeps it; the directory part is the host's.
#include "platform/native/disk_directories.h"

#include "platform/native/disk_directory_host.h"

namespace {

// The process follows the current drive's directory; one gone since is a missing path.
DosCode FollowDrive(char drive) {
  const DosCode code = EnterDriveDirectory(drive);
  return code == kFileNotFound ? kPathNotFound : code;
}

}  // namespace

DosCode ChangeDriveAndDirectory(Text path) {
  if (path.length == 0) return kSuccess;
  if (path.length < 2 || path.bytes[1] != ':') return ChangeWithinDrive(path);
  if (!DriveExists(path.bytes[0])) return kInvalidDrive;
  SelectDrive(path.bytes[0]);
  const char drive = CurrentDrive();
  if (path.length == 2) return FollowDrive(drive);
  const DosCode code = ChangeWithinDrive(path);
  // The new drive stays current after a failed change, so the process moves to its directory.
  if (code != kSuccess) FollowDrive(drive);
  return code;
}
