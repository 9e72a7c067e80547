// DOS takes names as zero-terminated strings; the core hands over counted texts.
#pragma once

#include "platform/bounded_text.h"

// Room for the longest DOS path and its terminating zero.
struct DosPath {
  char bytes[128];
};

// False when the text cannot be a DOS name: too long, or holding a zero byte that would cut it.
inline bool ToDosPath(Text text, DosPath& path) {
  if (text.length >= sizeof path.bytes) return false;
  for (uint16_t i = 0; i < text.length; ++i) {
    if (text.bytes[i] == 0) return false;
    path.bytes[i] = text.bytes[i];
  }
  path.bytes[text.length] = 0;
  return true;
}
