// DOS file handles over host descriptors. Each read and write is one host call: the text files
// of this host hand over blocks as large as a call can carry, so no second buffer sits here.
#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "platform/backend.h"
#include "platform/native/native_host.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"
#include "platform/posix/disk_new_files.h"
#include "platform/posix/disk_trust.h"

namespace {

// Every this many bytes written, the host starts writing the file out, so the disk works while
// the rest is produced and the sync at close has less left to wait for.
constexpr size_t WritebackBytes = 1024 * 1024;
// DOS hands a program handles 5 to 19 beside the five standard ones.
constexpr FileHandle FirstHandle = 5;
constexpr int HandleCount = 15;

struct OpenFileSlot {
  bool open;
  bool writing;
  int fd;
  size_t unsynced;  // writing: bytes written since the host last started writing out
  NewFile made;     // writing: where the file was made, kept with it after the close
};

OpenFileSlot slots[HandleCount];

OpenFileSlot* SlotOf(FileHandle handle) {
  if (handle < FirstHandle || handle >= FirstHandle + HandleCount) return nullptr;
  OpenFileSlot* slot = &slots[handle - FirstHandle];
  return slot->open ? slot : nullptr;
}

// A reading handle when `made` is null.
DosCode Attach(int fd, NewFile* made, FileHandle* handle) {
  for (int i = 0; i < HandleCount; ++i) {
    if (slots[i].open) continue;
    slots[i] = OpenFileSlot{true, made != nullptr, fd, 0, {}};
    if (made != nullptr) std::swap(slots[i].made, *made);
    *handle = static_cast<FileHandle>(FirstHandle + i);
    return 0;
  }
  HostClose(fd);
  if (made != nullptr) HostClose(made->directory);
  return kTooManyOpenFiles;
}

// Opens for reading a regular file only, one the trust rule lets the layer use: a link, FIFO,
// device, socket or directory in its place is refused, and nothing waits for a FIFO's other end.
// The open asks not to wait, which a regular file ignores, so it is left so. `status` is what
// the open found.
DosCode OpenRegular(const HostName& name, int* fd, struct stat* status) {
  DosCode code = DosCodeOfErrno(LookedUpStatusOf(name, status));
  if (code != 0) return code;
  if (!S_ISREG(status->st_mode)) return kAccessDenied;
  code = DosCodeOfErrno(HostOpen(name.directory, name.name, O_RDONLY, fd));
  // Swapped for a link or a FIFO after the look.
  if (code == kPathNotFound || code == kDriveNotReady) return kAccessDenied;
  if (code == 0) code = DosCodeOfErrno(HostStat(*fd, status));
  if (code == 0 && !S_ISREG(status->st_mode)) code = kAccessDenied;
  if (code == 0) code = DosCodeOfErrno(TrustOf(name.directory, *status));
  if (code != 0 && *fd >= 0) HostClose(*fd);
  return code;
}

}  // namespace

DosCode OpenFileToRead(Text path, FileHandle* handle) {
  FinishWritten();
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (!name.exists) return kFileNotFound;
  int fd = -1;
  struct stat status;
  code = OpenRegular(name, &fd, &status);
  if (code != 0) return code;
  RememberRead(status);
  return Attach(fd, nullptr, handle);
}

DosCode CreateFile(Text path, FileHandle* handle) {
  FinishWritten();
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  int fd = -1;
  NewFile made;
  code = CreateFresh(name, &fd, &made);
  if (code != 0) return code;
  return Attach(fd, &made, handle);
}

DosCode ReadFromFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
  *got = 0;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (slot->writing) return kAccessDenied;
  // As DOS does, a read gives all that was asked for unless the file ends first.
  while (*got < count) {
    size_t part = 0;
    DosCode code = DosCodeOfErrno(HostRead(slot->fd, into + *got, count - *got, &part));
    if (code != 0) return code;
    if (part == 0) break;
    *got = static_cast<uint16_t>(*got + part);
  }
  return 0;
}

DosCode WriteToFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!slot->writing) return kAccessDenied;
  size_t written = 0;
  DosCode code = DosCodeOfErrno(HostWrite(slot->fd, bytes, count, &written));
  *taken = static_cast<uint16_t>(written);
  // A full disk takes what it can and reports nothing more, as DOS does.
  if (code == kDiskFull) code = 0;
  slot->unsynced += written;
  if (slot->unsynced >= WritebackBytes) {
    HostStartWriteback(slot->fd);
    slot->unsynced = 0;
  }
  return code;
}

namespace {

// `syncError` is what the sync of a written file gave, when it ran already: -1 when not yet.
DosCode CloseSlot(OpenFileSlot* slot, int syncError) {
  slot->open = false;
  if (!slot->writing) return DosCodeOfErrno(HostClose(slot->fd));
  // The bytes are durable before the close returns; the file stays held until it is in place.
  DosCode code = DosCodeOfErrno(syncError >= 0 ? syncError : HostSync(slot->fd));
  KeepWritten(slot->fd, &slot->made);
  return code;
}

}  // namespace

DosCode CloseFile(FileHandle handle) {
  OpenFileSlot* slot = SlotOf(handle);
  return slot == nullptr ? kInvalidHandle : CloseSlot(slot, -1);
}

DosCode FileSizeOf(FileHandle handle, uint64_t* size) {
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  struct stat status;
  DosCode code = DosCodeOfErrno(HostStat(slot->fd, &status));
  if (code == 0) *size = static_cast<uint64_t>(status.st_size);
  return code;
}

DosCode SeekFile(FileHandle handle, uint64_t offset) {
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  return DosCodeOfErrno(HostSeek(slot->fd, static_cast<off_t>(offset)));
}

void CloseFiles(const FileHandle* handles, uint16_t count, DosCode* codes) {
  OpenFileSlot* closing[HandleCount] = {};
  HostSyncJob syncs[HandleCount] = {};
  for (uint16_t i = 0; i < count && i < HandleCount; ++i) {
    closing[i] = SlotOf(handles[i]);
    if (closing[i] != nullptr && closing[i]->writing) StartHostSync(closing[i]->fd, &syncs[i]);
  }
  for (uint16_t i = 0; i < count; ++i) {
    OpenFileSlot* slot = i < HandleCount ? closing[i] : nullptr;
    if (slot == nullptr) {
      codes[i] = kInvalidHandle;
      continue;
    }
    if (slot->writing) FinishHostSync(&syncs[i]);
    codes[i] = CloseSlot(slot, slot->writing ? syncs[i].error : -1);
  }
}
