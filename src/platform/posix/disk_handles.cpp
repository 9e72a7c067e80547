// The handle table: free slots found in order, as DOS hands out the lowest free handle.
#include "platform/posix/disk_handles.h"

#include <utility>

#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"

namespace {

OpenFileSlot slots[kHandleCount];

}  // namespace

OpenFileSlot* SlotOf(FileHandle handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandleCount) return nullptr;
  OpenFileSlot* slot = &slots[handle - kFirstHandle];
  return slot->open ? slot : nullptr;
}

DosCode Attach(int fd, NewFile* made, FileHandle* handle) {
  for (int i = 0; i < kHandleCount; ++i) {
    if (slots[i].open) continue;
    slots[i] = OpenFileSlot{true, made != nullptr, fd, 0, false, {}};
    if (made != nullptr) std::swap(slots[i].made, *made);
    *handle = static_cast<FileHandle>(kFirstHandle + i);
    return 0;
  }
  HostClose(fd);
  if (made != nullptr) HostClose(made->directory);
  return kTooManyOpenFiles;
}

DosCode CloseSlot(OpenFileSlot* slot, int syncError) {
  slot->open = false;
  if (!slot->writing) return DosCodeOfErrno(HostClose(slot->fd));
  DosCode code = DosCodeOfErrno(syncError >= 0 ? syncError : HostSync(slot->fd));
  if (code == 0) code = PlaceWritten(slot->made);
  if (code != 0) {
    DiscardWritten(slot->fd, &slot->made);
    return code;
  }
  KeepWritten(slot->fd, &slot->made);
  return 0;
}

const NewFile* BeingWritten(const HostName& name) {
  for (const OpenFileSlot& slot : slots)
    if (slot.open && slot.writing && slot.made.name == name.name &&
        HostSameFile(slot.made.directory, name.directory))
      return &slot.made;
  return nullptr;
}

void EndUnclosed() {
  for (OpenFileSlot& slot : slots) {
    if (!slot.open || !slot.writing) continue;
    slot.open = false;
    const bool placed = !slot.full && HostSync(slot.fd) == 0 && PlaceWritten(slot.made) == 0;
    if (placed) {
      HostClose(slot.fd);
      HostClose(slot.made.directory);
    } else {
      DiscardWritten(slot.fd, &slot.made);
    }
  }
}
