// What each open DOS file handle holds, a host descriptor, for the disk role's file calls and
// the native host's; which handles are open is native/disk_handles'.
#pragma once

#include <cstddef>

#include "platform/backend.h"
#include "platform/native/disk_handles.h"
#include "platform/posix/disk_new_files.h"

struct OpenFileSlot {
  bool writing;
  int fd;
  size_t unsynced;  // writing: bytes written since the host last started writing out
  bool full;        // writing: a write met a full disk
  NewFile made;     // writing: where the file was made, kept with it after the close
};

// The slot of an open handle, or null.
OpenFileSlot* SlotOf(FileHandle handle);

// Gives the descriptor the first free handle: a reading one when `made` is null, else a writing
// one that takes `made` over. No handle free: both closed, 4.
DosCode Attach(int fd, NewFile* made, FileHandle* handle);

// Frees the slot and closes its descriptor. A written file is synced first (`synced` is what its
// sync gave when that ran already, null when not yet), so its bytes are durable before it is
// renamed into place and the close returns; it stays held until the program moves on. One whose
// sync or rename fails is removed, and the old file of its name stays.
DosCode CloseSlot(OpenFileSlot* slot, const HostError* synced);

// The file of this name open for writing, not yet in place; null when none.
const NewFile* BeingWritten(const HostName& name);
inline bool IsBeingWritten(const HostName& name) {
  return BeingWritten(name) != nullptr;
}

// At the program's end, the files still being written: each is synced and put in place, owner-only
// as it stands, but one that met a full disk is removed, so a run stopped by a full disk leaves
// no temporary filling it.
void EndUnclosed();
