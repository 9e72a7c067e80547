// The open handles, found in order, so that the lowest free one is handed out first.
#include "platform/native/disk_handles.h"

namespace {

bool taken[kHandleCount];

}  // namespace

int OpenHandleSlot(FileHandle handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandleCount) return -1;
  const int slot = handle - kFirstHandle;
  return taken[slot] ? slot : -1;
}

bool HandleSlotOpen(int slot) {
  return taken[slot];
}

DosCode TakeLowestHandle(FileHandle* handle, int* slot) {
  for (int i = 0; i < kHandleCount; ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    *handle = static_cast<FileHandle>(kFirstHandle + i);
    *slot = i;
    return kSuccess;
  }
  return kTooManyOpenFiles;
}

void FreeHandleSlot(int slot) {
  taken[slot] = false;
}
