// Changing the current drive and directory, making directories, deleting and renaming files.
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/backend.h"
#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_paths.h"
#include "platform/posix/stop.h"

namespace {

// The file a delete has just removed: a rename onto its name completes a replacement, so the
// new file gets the old one's name as the host spelt it, its owner, group and permissions.
struct Replacement {
  bool pending;
  int directory;  // held: the directory that held it
  std::string dosName;
  std::string name;
  struct stat status;
};

Replacement replacement;

// The process follows the current drive's directory, so started programs inherit it.
DosCode FollowDrive(char drive) {
  if (drive != CurrentDrive()) return 0;
  DosCode code = DosCodeOfErrno(HostChangeDirectory(DriveDirectory(drive)));
  return code == kFileNotFound ? kPathNotFound : code;
}

// The directory part of a change, within the drive already made current. The drive's chain
// changes only once the whole path has been entered.
DosCode ChangeWithinDrive(Text path) {
  HostName name;
  DosWalk walk;
  DosCode code = ResolveDosPath(path, &name, &walk);
  if (code != 0) return code;
  if (!name.exists) return kPathNotFound;
  int reached = name.directory;
  if (name.name != ".") {
    if (EnterEntry(name.directory, name.name, &reached) != 0) return kPathNotFound;
    walk.entered.push_back(reached);
  }
  if (name.drive == CurrentDrive()) {
    code = DosCodeOfErrno(HostChangeDirectory(reached));
    if (code != 0) return code;
  }
  SetDriveChain(name.drive, walk.kept, &walk.entered);
  return 0;
}

// The new file takes the deleted one's place: its host name and, as far as the process may, its
// owner, group and permission bits, given to the file before it has the name.
void TakeReplacedPlace(const HostName& from, HostName* to) {
  to->name = replacement.name;
  int fd = -1;
  if (HostOpen(from.directory, from.name, O_RDONLY, &fd) != 0) return;
  struct stat status;
  if (HostStat(fd, &status) == 0 && S_ISREG(status.st_mode))
    HostTakeOwnership(fd, replacement.status.st_uid, replacement.status.st_gid,
                      replacement.status.st_mode & 07777);
  HostClose(fd);
}

bool CompletesReplacement(const HostName& newName) {
  return replacement.pending && DosNamesEqual(DosNameOf(newName), replacement.dosName) &&
         HostSameFile(newName.directory, replacement.directory);
}

void EndReplacement() {
  if (replacement.pending) HostClose(replacement.directory);
  replacement.pending = false;
  ReleaseHeldSignals();
}

}  // namespace

DosCode ChangeDirectory(Text path) {
  if (path.length == 0) return 0;
  if (path.length < 2 || path.bytes[1] != ':') return ChangeWithinDrive(path);
  if (!DriveExists(path.bytes[0])) return kInvalidDrive;
  SelectDrive(path.bytes[0]);
  char drive = CurrentDrive();
  if (path.length == 2) return FollowDrive(drive);
  DosCode code = ChangeWithinDrive(path);
  // The new drive stays current after a failed change, so the process moves to its directory.
  if (code != 0) FollowDrive(drive);
  return code;
}

DosCode MakeDirectory(Text path) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (name.exists) return kAccessDenied;
  return DosCodeOfErrno(HostMakeDirectory(name.directory, name.name));
}

DosCode DeleteFile(Text path) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (!name.exists) return kFileNotFound;
  struct stat status;
  code = DosCodeOfErrno(StatusOf(name, &status));
  if (code != 0) return code;
  if (RefusesChange(status)) return kAccessDenied;
  // From here until the rename that may follow, no signal splits the two.
  EndReplacement();
  HoldSignals();
  code = DosCodeOfErrno(HostUnlink(name.directory, name.name));
  if (code == 0) code = DosCodeOfErrno(HostSync(name.directory));
  if (code != 0) {
    ReleaseHeldSignals();
    return code;
  }
  replacement = Replacement{true, name.directory, DosNameOf(name), name.name, status};
  name.directory = -1;  // held by the replacement now
  return 0;
}

DosCode RenameFile(Text path, Text newPath) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code == 0 && !name.exists) code = kFileNotFound;
  HostName newName;
  if (code == 0) code = ResolveDosPath(newPath, &newName);
  if (code == 0 && newName.drive != name.drive) code = kNotSameDevice;
  if (code == 0) {
    if (CompletesReplacement(newName))
      TakeReplacedPlace(name, &newName);
    else if (newName.exists)
      code = kAccessDenied;
  }
  if (code == 0)
    code = DosCodeOfErrno(
        HostRenameNoReplace(name.directory, name.name, newName.directory, newName.name));
  if (code == 0) code = SyncDirectoriesOf(name, newName);
  EndReplacement();
  return code;
}
