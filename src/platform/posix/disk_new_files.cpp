// Files the layer creates, from their fresh creation to their place.
#include "platform/posix/disk_new_files.h"

#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"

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

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The existing file of the name goes. Its owner and group pass to the new one when it had one
// name alone: a file of more names may be another's inode that a name was put to.
DosCode RemoveOld(const HostName& name, NewFile* made) {
  struct stat status;
  DosCode code = ReplaceableStatusOf(name, &status);
  if (code == 0) code = DosCodeOfErrno(HostUnlink(name.directory, name.name));
  if (code != 0) return code;
  made->final = OwnershipOf(status);
  made->inherits = status.st_nlink == 1;
  return 0;
}

// The umask is asked only when the file is given its mode: the creator's, never the old file's.
Ownership FinalOf(const NewFile& made) {
  Ownership final = CreatorsOwnership();
  if (made.inherits) {
    final.owner = made.final.owner;
    final.group = made.final.group;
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
  DosCode code = DosCodeOfErrno(StatusOf(name, &named));
  return code == 0 && !SameFile(named, held) ? kAccessDenied : code;
}

DosCode Rename(const HostName& from, const HostName& to) {
  return DosCodeOfErrno(HostRenameNoReplace(from.directory, from.name, to.directory, to.name));
}

}  // namespace

DosCode CreateFresh(const HostName& name, int* fd, NewFile* made) {
  DosCode code = name.exists ? RemoveOld(name, made) : 0;
  if (code == 0) code = DosCodeOfErrno(HostOpenDirectory(name.directory, ".", &made->directory));
  if (code == 0) code = DosCodeOfErrno(HostCreateFresh(name.directory, name.name, fd));
  if (code != 0 && made->directory >= 0) {
    HostClose(made->directory);
    made->directory = -1;
  }
  made->name = name.name;
  return code;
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

DosCode RenameWritten(const HostName& from, const HostName& to, const Ownership* replaced) {
  if (!IsKeptName(from)) {
    FinishWritten();
    return Rename(from, to);
  }
  struct stat held;
  DosCode code = DosCodeOfErrno(HostStat(kept.fd, &held));
  if (code == 0) GiveOwnership(kept.fd, replaced != nullptr ? *replaced : FinalOf(kept.made), held);
  if (code == 0) code = StillHoldsKept(from, held);
  if (code == 0) code = Rename(from, to);
  LetGo();
  return code;
}
