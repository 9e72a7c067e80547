// DOS file handles over host descriptors. Small reads and writes are gathered into one 64 KiB
// block per handle, so the 128-byte handovers of text files cost no system call each.
#include "platform/posix/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "platform/backend.h"
#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"
#include "platform/posix/disk_names.h"

namespace {

constexpr size_t BlockSize = 64 * 1024;
// Every this many blocks handed over, the host starts writing the file out, so the disk works
// while the rest is produced and the sync at close has less left to wait for.
constexpr unsigned WritebackBlocks = 16;
// DOS hands a program handles 5 to 19 beside the five standard ones.
constexpr FileHandle FirstHandle = 5;
constexpr int HandleCount = 15;

struct OpenFileSlot {
  bool open;
  bool writing;
  int fd;
  std::unique_ptr<uint8_t[]> block;
  size_t start;         // reading: the next byte of the block to hand out
  size_t end;           // reading: bytes in the block; writing: bytes collected
  DosCode failure;      // writing: a failed handover, given back by the next write or the close
  unsigned handedOver;  // writing: blocks handed to the host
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
    if (!slots[i].block) slots[i].block.reset(new uint8_t[BlockSize]);
    slots[i].open = true;
    slots[i].writing = writing;
    slots[i].fd = fd;
    slots[i].start = slots[i].end = 0;
    slots[i].failure = 0;
    slots[i].handedOver = 0;
    *handle = static_cast<FileHandle>(FirstHandle + i);
    return 0;
  }
  HostClose(fd);
  return kTooManyOpenFiles;
}

// Hands the collected bytes to the host; a failure is kept for the next write or the close.
void HandOver(OpenFileSlot& slot) {
  if (slot.failure != 0 || slot.end == 0) return;
  size_t written = 0;
  // A full disk gives kDiskFull: the next write then takes nothing, the close reports it.
  slot.failure = DosCodeOfErrno(HostWrite(slot.fd, slot.block.get(), slot.end, &written));
  slot.end = 0;
  if (++slot.handedOver % WritebackBlocks == 0) HostStartWriteback(slot.fd);
}

DosCode Fill(OpenFileSlot& slot) {
  size_t got = 0;
  DosCode code = DosCodeOfErrno(HostRead(slot.fd, slot.block.get(), BlockSize, &got));
  slot.start = 0;
  slot.end = got;
  return code;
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
  while (*got < count) {
    if (slot->start == slot->end) {
      DosCode code = Fill(*slot);
      if (code != 0) return code;
      if (slot->end == 0) break;
    }
    size_t part = slot->end - slot->start;
    if (part > static_cast<size_t>(count - *got)) part = count - *got;
    memcpy(into + *got, slot->block.get() + slot->start, part);
    slot->start += part;
    *got = static_cast<uint16_t>(*got + part);
  }
  return 0;
}

DosCode WriteFile(FileHandle handle, const uint8_t* bytes, uint16_t count, uint16_t* taken) {
  *taken = 0;
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!slot->writing) return kAccessDenied;
  if (slot->end + count > BlockSize) HandOver(*slot);
  if (slot->failure == kDiskFull) return 0;
  if (slot->failure != 0) return slot->failure;
  memcpy(slot->block.get() + slot->end, bytes, count);
  slot->end += count;
  *taken = count;
  return 0;
}

DosCode CloseFile(FileHandle handle) {
  OpenFileSlot* slot = SlotOf(handle);
  if (slot == nullptr) return kInvalidHandle;
  DosCode code = 0;
  if (slot->writing) {
    HandOver(*slot);
    code = slot->failure;
    // The bytes are durable before the close returns.
    if (code == 0) code = DosCodeOfErrno(HostSync(slot->fd));
  }
  DosCode closed = DosCodeOfErrno(HostClose(slot->fd));
  slot->open = false;
  return code != 0 ? code : closed;
}

void FlushOpenHandles() {
  for (OpenFileSlot& slot : slots)
    if (slot.open && slot.writing) HandOver(slot);
}
