// DOS file handles over host descriptors. Each read and write is one host call: the text files
// of this host hand over blocks as large as a call can carry, so no second buffer sits here.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/backend.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"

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
};

OpenFileSlot slots[HandleCount];

OpenFileSlot* SlotOf(FileHandle handle) {
  if (handle < FirstHandle || handle >= FirstHandle + HandleCount) return nullptr;
  OpenFileSlot* slot = &slots[handle - FirstHandle];
  return slot->open ? slot : nullptr;
}

DosCode Attach(int fd, bool writing, FileHandle* handle) {
  for (int i = 0; i < HandleCount; ++i) {
    if (slots[i].open) continue;
    slots[i] = OpenFileSlot{true, writing, fd, 0};
    *handle = static_cast<FileHandle>(FirstHandle + i);
    return 0;
  }
  HostClose(fd);
  return kTooManyOpenFiles;
}

// A file that exists and is refused to a writer: a directory, or DOS read-only.
bool RefusesWriting(const HostName& name) {
  struct stat status;
  if (HostStat(name.path, &status) != 0) return false;
  return RefusesChange(status);
}

}  // namespace

DosCode OpenFile(Text path, FileHandle* handle) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (!name.exists) return kFileNotFound;
  if (HostIsDirectory(name.path)) return kAccessDenied;
  int fd = -1;
  code = DosCodeOfErrno(HostOpen(name.path, O_RDONLY, &fd));
  if (code != 0) return code;
  return Attach(fd, false, handle);
}

DosCode CreateFile(Text path, FileHandle* handle) {
  HostName name;
  DosCode code = ResolveDosPath(path, &name);
  if (code != 0) return code;
  if (name.exists && RefusesWriting(name)) return kAccessDenied;
  int flags = O_WRONLY | (name.exists ? O_TRUNC : O_CREAT | O_EXCL);
  int fd = -1;
  code = DosCodeOfErrno(HostOpen(name.path, flags, &fd));
  if (code != 0) return code;
  return Attach(fd, true, handle);
}

DosCode ReadFile(FileHandle handle, uint8_t* into, uint16_t count, uint16_t* got) {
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

DosCode WriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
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

DosCode CloseFile(FileHandle handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  // The bytes are durable before the close returns.
  DosCode code = slot->writing ? DosCodeOfErrno(HostSync(slot->fd)) : 0;
  DosCode closed = DosCodeOfErrno(HostClose(slot->fd));
  slot->open = false;
  return code != 0 ? code : closed;
}
