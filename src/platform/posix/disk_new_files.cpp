// Files the layer creates, from their fresh creation to their place.
#include "platform/posix/disk_new_files.h"

#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_trust.h"

namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kWrittenByOthers = S_IWGRP | S_IWOTH;

// The written file whose handle has closed, until it is in place.
struct KeptFile {
  bool held;
  int fd;
  NewFile made;
};

KeptFile kept;
struct stat lastRead;
bool anyRead;

Ownership OwnershipOf(const struct stat& status) {
  return Ownership{status.st_uid, status.st_gid, status.st_mode & kPermissionBits};
}

Ownership CreatorsOwnership() {
  const mode_t mode = 0666 & ~HostCreationMask() & ~kWrittenByOthers;
  return Ownership{static_cast<uid_t>(-1), static_cast<gid_t>(-1), mode};
}

// The existing file of the name is to be replaced.
DosCode ReplaceOld(const HostName& name, NewFile* made) {
  DosCode code = ReplaceableStatusOf(name, &made->old);
  if (code != kSuccess) return code;
  made->replaces = true;
  return kSuccess;
}

// The name the file is written under: hidden, and no name a DOS program would ask for.
std::string TemporaryOf(const std::string& name) {
  return "." + name + ".duskinst-new";
}

// A temporary that a cut left behind, the layer's own by the trust rule, is removed.
bool RemoveLeftOver(const NewFile& made) {
  struct stat status;
  return HostStatAt(made.directory, made.temporary, &status) == HostError::kNone &&
         S_ISREG(status.st_mode) && TrustOf(made.directory, status) == HostError::kNone &&
         HostUnlink(made.directory, made.temporary) == HostError::kNone;
}

DosCode CreateTemporary(const NewFile& made, int* fd) {
  HostError error = HostCreateFresh(made.directory, made.temporary, fd);
  if (error == HostError::kExists && RemoveLeftOver(made))
    error = HostCreateFresh(made.directory, made.temporary, fd);
  return DosCodeOf(error);
}

// The umask is asked only when the file is given its mode: the creator's, never the old file's.
// The replaced file's owner and group pass on when it had one name alone: a file of more names
// may be another's inode that a name was put to.
Ownership FinalOf(const NewFile& made) {
  Ownership final = CreatorsOwnership();
  if (made.replaces && made.old.st_nlink == 1) {
    final.owner = made.old.st_uid;
    final.group = made.old.st_gid;
  }
  return final;
}

// An owner and group the file has already are not given again.
void GiveOwnership(int fd, const Ownership& ownership, const struct stat& held) {
  const uid_t owner = ownership.owner == held.st_uid ? static_cast<uid_t>(-1) : ownership.owner;
  const gid_t group = ownership.group == held.st_gid ? static_cast<gid_t>(-1) : ownership.group;
  HostTakeOwnership(fd, owner, group, ownership.mode);
}

void GiveOwnership(int fd, const Ownership& ownership) {
  HostTakeOwnership(fd, ownership.owner, ownership.group, ownership.mode);
}

void LetGo() {
  HostClose(kept.fd);
  HostClose(kept.made.directory);
  kept.held = false;
}

bool IsKeptName(const HostName& name) {
  return kept.held && name.name == kept.made.name &&
         HostSameFile(name.directory, kept.made.directory);
}

// The name still holds the kept file, whose status is `held`, by device and inode.
DosCode StillHoldsKept(const HostName& name, const struct stat& held) {
  struct stat named;
  DosCode code = DosCodeOf(StatusOf(name, &named));
  return code == kSuccess && !SameFile(named, held) ? kAccessDenied : code;
}

// `from` renamed over `to` in the one call, when `to` still holds the file `over`, by device and
// inode; kRefused when it holds another.
HostError ReplaceStillHeld(int fromDirectory, const std::string& from, int toDirectory,
                           const std::string& to, const struct stat& over) {
  struct stat named;
  HostError error = HostStatAt(toDirectory, to, &named);
  if (error == HostError::kNone && !SameFile(named, over)) error = HostError::kRefused;
  if (error == HostError::kNone) error = HostRenameReplacing(fromDirectory, from, toDirectory, to);
  return error;
}

// With `over`, `to` is replaced in the one call, when it still holds that file.
DosCode Rename(const HostName& from, const HostName& to, const struct stat* over) {
  if (over == nullptr)
    return DosCodeOf(HostRenameNoReplace(from.directory, from.name, to.directory, to.name));
  return DosCodeOf(ReplaceStillHeld(from.directory, from.name, to.directory, to.name, *over));
}

}  // namespace

DosCode CreateFresh(const HostName& name, int* fd, NewFile* made) {
  DosCode code = name.exists ? ReplaceOld(name, made) : kSuccess;
  if (code == kSuccess) code = DosCodeOf(HostOpenDirectory(name.directory, ".", &made->directory));
  made->name = name.name;
  made->temporary = TemporaryOf(name.name);
  if (code == kSuccess) code = CreateTemporary(*made, fd);
  if (code != kSuccess && made->directory >= 0) {
    HostClose(made->directory);
    made->directory = -1;
  }
  return code;
}

DosCode PlaceWritten(const NewFile& made) {
  HostError error = HostError::kNone;
  if (made.replaces)
    error = ReplaceStillHeld(made.directory, made.temporary, made.directory, made.name, made.old);
  // An old file gone meanwhile leaves the name free, and a file put there since is never replaced.
  if (!made.replaces || error == HostError::kNoEntry)
    error = HostRenameNoReplace(made.directory, made.temporary, made.directory, made.name);
  if (error == HostError::kNone) error = HostSync(made.directory);
  return DosCodeOf(error);
}

void DiscardWritten(int fd, NewFile* made) {
  HostUnlink(made->directory, made->temporary);
  HostClose(fd);
  HostClose(made->directory);
  made->directory = -1;
}

void RememberRead(const struct stat& status) {
  lastRead = status;
  anyRead = true;
}

bool WasRead(const struct stat& file, Ownership* ownership) {
  if (!anyRead || !SameFile(file, lastRead)) return false;
  *ownership = OwnershipOf(lastRead);
  return true;
}

void KeepWritten(int fd, NewFile* made) {
  FinishWritten();
  kept = KeptFile{true, fd, *made};
  made->directory = -1;
}

void FinishWritten() {
  if (!kept.held) return;
  GiveOwnership(kept.fd, FinalOf(kept.made));
  LetGo();
}

DosCode RenameWritten(const HostName& from, const HostName& to, const Ownership* replaced,
                      const struct stat* over) {
  if (!IsKeptName(from)) {
    FinishWritten();
    return Rename(from, to, over);
  }
  struct stat held;
  DosCode code = DosCodeOf(HostStat(kept.fd, &held));
  if (code == kSuccess)
    GiveOwnership(kept.fd, replaced != nullptr ? *replaced : FinalOf(kept.made), held);
  if (code == kSuccess) code = StillHoldsKept(from, held);
  if (code == kSuccess) code = Rename(from, to, over);
  LetGo();
  return code;
}
