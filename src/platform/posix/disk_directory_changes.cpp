// The directory part of a change by descriptor: the drive's chain changes only once the whole
// path has been entered.
#include "platform/posix/disk_directory_changes.h"

#include <sys/stat.h>

#include "platform/posix/disk_drives.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_trust.h"

namespace {

// An existing directory that MakeDirectory found and that is not to be taken as one the
// installer made (the trust rule's ReusableDirectory): the change into it that follows is refused.
struct Unreusable {
  bool pending;
  struct stat status;
};

Unreusable unreusable;

bool IsUnreusable(int directory) {
  struct stat status;
  return unreusable.pending && HostStat(directory, &status) == HostError::kNone &&
         SameFile(status, unreusable.status);
}

}  // namespace

void NoteFoundDirectory(const HostName& name) {
  unreusable.pending = false;
  int found = -1;
  if (EnterEntry(name.directory, name.name, &found) != HostError::kNone) return;
  struct stat status;
  if (HostStat(found, &status) == HostError::kNone &&
      ReusableDirectory(name.directory, status) != HostError::kNone)
    unreusable = Unreusable{true, status};
  HostClose(found);
}

void ForgetFoundDirectory() {
  unreusable.pending = false;
}

DosCode EnterDriveDirectory(char letter) {
  return DosCodeOf(HostChangeDirectory(DriveDirectory(letter)));
}

DosCode ChangeWithinDrive(Text path) {
  char drive = 0;
  DosWalk walk;
  DosCode code = WalkIntoDosPath(path, &drive, &walk);
  if (code != kSuccess) return code;
  const int reached = walk.entered.empty() ? DriveChain(drive)[walk.kept - 1] : walk.entered.back();
  if (IsUnreusable(reached)) return kPathNotFound;
  if (drive == CurrentDrive()) {
    code = DosCodeOf(HostChangeDirectory(reached));
    if (code != kSuccess) return code;
  }
  SetDriveChain(drive, walk.kept, &walk.entered);
  return kSuccess;
}
