// The open handles' descriptors, in the slots of native/disk_handles.
#include "platform/posix/disk_handles.h"

#include <utility>

#include "platform/posix/disk_errors.h"
#include "platform/posix/disk_host_calls.h"

namespace {

OpenFileSlot slots[kHandleCount];

}  // namespace

OpenFileSlot* SlotOf(FileHandle handle) {
  const int slot = OpenHandleSlot(handle);
  return slot < 0 ? nullptr : &slots[slot];
}

// Takes over `fd` and the directory in `made` whatever happens: with no handle free, both are
// closed here, so the caller must not close them again.
DosCode Attach(int fd, NewFile* made, FileHandle* handle) {
  int slot = 0;
  const DosCode code = TakeLowestHandle(handle, &slot);
  if (code != kSuccess) {
    HostClose(fd);
    if (made != nullptr) HostClose(made->directory);
    return code;
  }
  slots[slot] = OpenFileSlot{made != nullptr, fd, 0, false, {}};
  if (made != nullptr) std::swap(slots[slot].made, *made);
  return kSuccess;
}

DosCode CloseSlot(OpenFileSlot* slot, const HostError* synced) {
  // The handle is given up first, so it is gone even when a later step fails; the slot's contents
  // stay usable below.
  FreeHandleSlot(static_cast<int>(slot - slots));
  if (!slot->writing) return DosCodeOf(HostClose(slot->fd));
  // Synced before it is placed, so the final name does not appear ahead of the bytes.
  DosCode code = DosCodeOf(synced != nullptr ? *synced : HostSync(slot->fd));
  if (code == kSuccess) code = PlaceWritten(slot->made);
  if (code != kSuccess) {
    DiscardWritten(slot->fd, &slot->made);
    return code;
  }
  KeepWritten(slot->fd, &slot->made);
  return kSuccess;
}

const NewFile* BeingWritten(const HostName& name) {
  // Directories are compared as files, since two descriptors with different numbers can hold the
  // same one.
  for (int i = 0; i < kHandleCount; ++i)
    if (HandleSlotOpen(i) && slots[i].writing && slots[i].made.name == name.name &&
        HostSameFile(slots[i].made.directory, name.directory))
      return &slots[i].made;
  return nullptr;
}

void EndUnclosed() {
  for (int i = 0; i < kHandleCount; ++i) {
    OpenFileSlot& slot = slots[i];
    if (!HandleSlotOpen(i) || !slot.writing) continue;
    FreeHandleSlot(i);
    // The tests run in order: a file cut short by a full disk is neither synced nor placed, and
    // one whose sync failed is not placed.
    const bool placed =
        !slot.full && HostSync(slot.fd) == HostError::kNone && PlaceWritten(slot.made) == kSuccess;
    if (placed) {
      HostClose(slot.fd);
      HostClose(slot.made.directory);
    } else {
      DiscardWritten(slot.fd, &slot.made);
    }
  }
}
