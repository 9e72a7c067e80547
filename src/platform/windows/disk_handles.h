// What each open DOS file handle holds on Windows, for the disk role's file calls and the native
// host's (disk.cpp); which handles are open is native/disk_handles'.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/windows/disk_host_calls.h"

// A file opened to write is written beside its name, under `temporaryPath`, and renamed onto it
// at its close.
struct OpenFileSlot {
  HostHandle host;
  std::string writtenPath;  // the full path of a file opened to write; empty for reading
  std::string temporaryPath;
  std::string placedPath;  // writtenPath as the name of an old file spells it
  bool replaces;           // writtenPath held the file `old` when it was created
  FileIdentity old;
  bool full;  // a write met a full disk
};

// The slot of an open handle, or null.
OpenFileSlot* SlotOf(FileHandle handle);
