/*
 * Copies while checking, so a refusal may leave path partly filled.
 */
#include "platform/dos/disk_path.h"

bool ToDosPath(Text text, DosPath& path) {
  // 127 bytes pass, 128 fail.
  if (text.length >= sizeof path.bytes) return false;
  for (uint16_t i = 0; i < text.length; ++i) {
    if (text.bytes[i] == 0) return false;
    path.bytes[i] = text.bytes[i];
  }
  path.bytes[text.length] = 0;
  return true;
}
