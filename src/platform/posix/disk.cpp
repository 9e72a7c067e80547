// Changing the current drive and directory, making directories, deleting and renaming files.
#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"

namespace {

// The process follows the current drive's directory, so started programs inherit it.
DosCode EnterDirectory(char drive, const std::vector<std::string>& names) {
  DosCode code = DosCodeOfErrno(HostChangeDirectory(HostPathOf(drive, names)));
  if (code == kFileNotFound) return kPathNotFound;
  if (code == 0) SetDriveDirectory(drive, names);
  return code;
}

DosCode SyncDirectoriesOf(const HostName& first, const HostName& second) {
  std::string firstParent = ParentPathOf(first);
  std::string secondParent = ParentPathOf(second);
  DosCode code = DosCodeOfErrno(HostSyncDirectory(firstParent));
  if (code == 0 && secondParent != firstParent)
    code = DosCodeOfErrno(HostSyncDirectory(secondParent));
  return code;
}

// The directory part of a change, within the drive already made current.
DosCode ChangeWithinDrive(Text path) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (!name.exists || !HostIsDirectory(name.path)) return kPathNotFound;
  return EnterDirectory(name.drive, name.names);
}

}  // namespace

DosCode ChangeDirectory(Text path) {
  if (path.length == 0) return 0;
  if (path.length < 2 || path.bytes[1] != ':') return ChangeWithinDrive(path);
  if (!DriveExists(path.bytes[0])) return kInvalidDrive;
  SelectDrive(path.bytes[0]);
  char drive = CurrentDrive();
  if (path.length == 2) return EnterDirectory(drive, DriveDirectory(drive));
  DosCode code = ChangeWithinDrive(path);
  // The new drive stays current after a failed change, so the process moves to its directory.
  if (code != 0) EnterDirectory(drive, DriveDirectory(drive));
  return code;
}

DosCode MakeDirectory(Text path) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (name.exists) return kAccessDenied;
  return DosCodeOfErrno(HostMakeDirectory(name.path));
}

DosCode DeleteFile(Text path) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (!name.exists) return kFileNotFound;
  struct stat status;
  code = DosCodeOfErrno(HostLstat(name.path, &status));
  if (code != 0) return code;
  if (RefusesChange(status)) return kAccessDenied;
  code = DosCodeOfErrno(HostUnlink(name.path));
  if (code != 0) return code;
  return DosCodeOfErrno(HostSyncDirectory(ParentPathOf(name)));
}

DosCode RenameFile(Text path, Text newPath) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (!name.exists) return kFileNotFound;
  HostName newName;
  code = ResolveDosPath(newPath, &newName);
  if (code != 0) return code;
  if (newName.drive != name.drive) return kNotSameDevice;
  if (newName.exists) return kAccessDenied;
  code = DosCodeOfErrno(HostRenameNoReplace(name.path, newName.path));
  if (code != 0) return code;
  return SyncDirectoriesOf(name, newName);
}
