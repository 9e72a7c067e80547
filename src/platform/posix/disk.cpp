// The disk role: DOS's file and directory services over the host file system. The names go
// through disk_names (resolution, case, trust), the open files through disk_handles, the files
// made through disk_new_files; each read and write is one host call, since the text files of
// this host hand over blocks as large as a call can carry.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/native/disk_directories.h"
#include "platform/posix/disk_directory_changes.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_handles.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_new_files.h"
#include "platform/posix/disk_paths.h"
#include "platform/posix/disk_replacement.h"
#include "platform/posix/disk_trust.h"

namespace {

// Every this many bytes written, the host starts writing the file out, so the disk works while
// the rest is produced and the sync at close has less left to wait for.
constexpr size_t WritebackBytes = 1024 * 1024;

// The held delete this rename completes, if any; any other is carried out first, so the names
// are looked up as they then stand.
DosCode HeldDeleteFor(Text newPath, const PendingDelete** completed) {
  HostName newName;
  *completed = ResolveDosPath(newPath, &newName) == kSuccess ? DeleteCompletedBy(newName) : nullptr;
  return *completed != nullptr ? kSuccess : CarryOutHeldDelete();
}

// The new directory's name is durable before the first file moves into it.
DosCode MakeDurableDirectory(const HostName& name) {
  DosCode code = DosCodeOf(HostMakeDirectory(name.directory, name.name));
  return code == kSuccess ? DosCodeOf(HostSync(name.directory)) : code;
}

// Opens for reading a regular file only, one the trust rule lets the layer use: a link, FIFO,
// device, socket or directory in its place is refused, and nothing waits for a FIFO's other end.
// The open asks not to wait, which a regular file ignores, so it is left so. `status` is what
// the open found.
DosCode OpenRegular(const HostName& name, int* fd, struct stat* status) {
  DosCode code = DosCodeOf(LookedUpStatusOf(name, status));
  if (code != kSuccess) return code;
  if (!S_ISREG(status->st_mode)) return kAccessDenied;
  code = DosCodeOf(HostOpen(name.directory, name.name, O_RDONLY, fd));
  // Swapped for a link or a FIFO after the look.
  if (code == kPathNotFound || code == kDriveNotReady) return kAccessDenied;
  if (code == kSuccess) code = DosCodeOf(HostStat(*fd, status));
  if (code == kSuccess && !S_ISREG(status->st_mode)) code = kAccessDenied;
  if (code == kSuccess) code = DosCodeOf(TrustOf(name.directory, *status));
  if (code != kSuccess && *fd >= 0) HostClose(*fd);
  return code;
}

// A file still being written is read where it is written, as DOS reads a file not yet closed.
DosCode OpenBeingWritten(const NewFile& written, int* fd, struct stat* status) {
  DosCode code = DosCodeOf(HostOpen(written.directory, written.temporary, O_RDONLY, fd));
  if (code == kSuccess) code = DosCodeOf(HostStat(*fd, status));
  if (code != kSuccess && *fd >= 0) HostClose(*fd);
  return code;
}

}  // namespace

DosCode ChangeDirectory(Text path) {
  DosCode code = SettleDisk();
  if (code == kSuccess) code = ChangeDriveAndDirectory(path);
  ForgetFoundDirectory();
  return code;
}

DosCode MakeDirectory(Text path) {
  ForgetFoundDirectory();
  HostName name;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = ResolveDosPath(path, &name);
  if (code != kSuccess) return code;
  if (name.exists) {
    NoteFoundDirectory(name);
    return kAccessDenied;
  }
  return MakeDurableDirectory(name);
}

DosCode OpenFileToRead(Text path, FileHandle* handle) {
  HostName name;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = ResolveDosPath(path, &name);
  if (code != kSuccess) return code;
  const NewFile* written = name.exists ? nullptr : BeingWritten(name);
  if (!name.exists && written == nullptr) return kFileNotFound;
  int fd = -1;
  struct stat status;
  code = written != nullptr ? OpenBeingWritten(*written, &fd, &status)
                            : OpenRegular(name, &fd, &status);
  if (code != kSuccess) return code;
  RememberRead(status);
  return Attach(fd, nullptr, handle);
}

DosCode CreateFile(Text path, FileHandle* handle) {
  HostName name;
  DosCode code = SettleDisk();
  if (code == kSuccess) code = ResolveDosPath(path, &name);
  if (code != kSuccess) return code;
  int fd = -1;
  NewFile made;
  code = CreateFresh(name, &fd, &made);
  if (code != kSuccess) return code;
  return Attach(fd, &made, handle);
}

DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  *got = 0;
  const DosCode held = CarryOutHeldDelete();
  if (held != kSuccess) return held;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (slot->writing) return kAccessDenied;
  // As DOS does, a read gives all that was asked for unless the file ends first.
  while (*got < count) {
    size_t part = 0;
    DosCode code = DosCodeOf(HostRead(slot->fd, into + *got, count - *got, &part));
    if (code != kSuccess) return code;
    if (part == 0) break;
    *got = static_cast<uint16_t>(*got + part);
  }
  return kSuccess;
}

DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  DosCode code = CarryOutHeldDelete();
  if (code != kSuccess) return code;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!slot->writing) return kAccessDenied;
  size_t written = 0;
  code = DosCodeOf(HostWrite(slot->fd, bytes, count, &written));
  *taken = static_cast<uint16_t>(written);
  // A full disk takes what it can and reports nothing more, as DOS does.
  if (code == kDiskFull) {
    code = kSuccess;
    slot->full = true;
  }
  slot->unsynced += written;
  if (slot->unsynced >= WritebackBytes) {
    HostStartWriteback(slot->fd);
    slot->unsynced = 0;
  }
  return code;
}

DosCode CloseFile(FileHandle handle) {
  const DosCode code = CarryOutHeldDelete();
  if (code != kSuccess) return code;
  OpenFileSlot* slot = SlotOf(handle);
  return slot == nullptr ? kInvalidHandle : CloseSlot(slot, nullptr);
}

DosCode DeleteFile(Text path) {
  HostName name;
  DosCode code = CarryOutHeldDelete();
  if (code == kSuccess) code = ResolveDosPath(path, &name);
  if (code != kSuccess) return code;
  if (!name.exists) return kFileNotFound;
  struct stat status;
  code = DosCodeOf(TrustedStatusOf(name, &status));
  if (code != kSuccess) return code;
  if (RefusesChange(status)) return kAccessDenied;
  return HoldDelete(&name, status);
}

DosCode RenameFile(Text path, Text newPath) {
  const PendingDelete* completed = nullptr;
  DosCode code = HeldDeleteFor(newPath, &completed);
  HostName name;
  if (code == kSuccess) code = ResolveDosPath(path, &name);
  if (code == kSuccess && !name.exists) code = kFileNotFound;
  HostName newName;
  if (code == kSuccess) code = ResolveDosPath(newPath, &newName);
  if (code == kSuccess && newName.drive != name.drive) code = kNotSameDevice;
  struct stat status;
  if (code == kSuccess) code = DosCodeOf(TrustedStatusOf(name, &status));
  if (completed != nullptr)
    newName.name = completed->name;
  else if (code == kSuccess && newName.exists)
    code = kAccessDenied;
  if (code == kSuccess) {
    const bool takesOwnership = completed != nullptr && completed->wasRead;
    code = RenameWritten(name, newName, takesOwnership ? &completed->ownership : nullptr,
                         completed != nullptr ? &completed->status : nullptr);
  }
  if (code == kSuccess) code = SyncDirectoriesOf(name, newName);
  // A replacement that failed leaves the old file in place.
  EndHeldDelete();
  return code;
}
