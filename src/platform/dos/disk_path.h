// DOS takes names as zero-terminated strings; the core hands over counted texts.
#pragma once

#include "platform/bounded_text.h"

// Room for the longest DOS path and its terminating zero.
struct DosPath {
  char bytes[128];
};

// False when the text cannot be a DOS name: too long, or holding a zero byte that would cut it.
bool ToDosPath(Text text, DosPath& path);
