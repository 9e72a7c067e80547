// A text file's blocks as both ways of copying lines take them: fetched and cut at the text's
// first Ctrl-Z, and handed over in one write each.
#pragma once

#include <cstdint>

#include "install/text_file.h"

// Cuts the block at the first Ctrl-Z among the `got` bytes fetched behind its first `kept`, and
// starts reading it at its front. True when there was one: the text ends there.
[[gnu::always_inline]] inline bool CutAtCtrlZ(TextFile& file, uint16_t kept, uint16_t got) {
  const uint8_t* fetched = file.buffer + kept;
  const void* ctrlZ = __builtin_memchr(fetched, kCtrlZ, got);
  file.position = 0;
  file.count =
      static_cast<uint16_t>(kept + (ctrlZ ? static_cast<const uint8_t*>(ctrlZ) - fetched : got));
  return ctrlZ != nullptr;
}

// Gives `count` bytes to the operating system in one write, the collected ones counted as gone;
// fewer taken means the disk is full.
[[gnu::always_inline]] inline DosCode HandOverBytes(TextFile& file, const uint8_t* bytes,
                                                    uint16_t count) {
  uint16_t taken = 0;
  file.count = 0;
  DosCode code = WriteToFile(file.handle, bytes, count, &taken);
  if (code != kSuccess) return code;
  return taken < count ? kDiskFull : kSuccess;
}
