// Changing the current drive and directory, making directories, deleting and renaming files.
#include <sys/stat.h>

#include <string>

#include "platform/backend.h"
#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_new_files.h"
#include "platform/posix/disk_paths.h"
#include "platform/posix/stop.h"

namespace {

// The file a delete has just removed: a rename onto its name completes a replacement, so the
// new file gets the old one's name as the host spelt it and, when the old one was the file read,
// its owner, group and permissions.
struct Replacement {
  bool pending;
  int directory;  // held: the directory that held it
  std::string dosName;
  std::string name;
  bool wasRead;
  Ownership ownership;  // wasRead: the file read's, as its descriptor showed it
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
  char drive = 0;
  DosWalk walk;
  DosCode code = WalkIntoDosPath(path, &drive, &walk);
  if (code != 0) return code;
  if (drive == CurrentDrive()) {
    const int reached =
        walk.entered.empty() ? DriveChain(drive)[walk.kept - 1] : walk.entered.back();
    code = DosCodeOfErrno(HostChangeDirectory(reached));
    if (code != 0) return code;
  }
  SetDriveChain(drive, walk.kept, &walk.entered);
  return 0;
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
  FinishWritten();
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
  FinishWritten();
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
  code = DosCodeOfErrno(TrustedStatusOf(name, &status));
  if (code != 0) return code;
  if (RefusesChange(status)) return kAccessDenied;
  int directory = -1;  // held by the replacement
  code = DosCodeOfErrno(TakeDirectoryOf(&name, &directory));
  if (code != 0) return code;
  // From here until the rename that may follow, no signal splits the two.
  EndReplacement();
  HoldSignals();
  code = DosCodeOfErrno(HostUnlink(directory, name.name));
  if (code == 0) code = DosCodeOfErrno(HostSync(directory));
  if (code != 0) {
    HostClose(directory);
    ReleaseHeldSignals();
    return code;
  }
  replacement = Replacement{true, directory, DosNameOf(name), name.name, false, {}};
  replacement.wasRead = WasRead(status, &replacement.ownership);
  return 0;
}

DosCode RenameFile(Text path, Text newPath) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code == 0 && !name.exists) code = kFileNotFound;
  HostName newName;
  if (code == 0) code = ResolveDosPath(newPath, &newName);
  if (code == 0 && newName.drive != name.drive) code = kNotSameDevice;
  struct stat status;
  if (code == 0) code = DosCodeOfErrno(TrustedStatusOf(name, &status));
  const bool replacing = code == 0 && CompletesReplacement(newName);
  if (replacing)
    newName.name = replacement.name;
  else if (code == 0 && newName.exists)
    code = kAccessDenied;
  if (code == 0) {
    const bool takesOwnership = replacing && replacement.wasRead;
    code = RenameWritten(name, newName, takesOwnership ? &replacement.ownership : nullptr);
  }
  if (code == 0) code = SyncDirectoriesOf(name, newName);
  EndReplacement();
  return code;
}
