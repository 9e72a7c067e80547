// The three vectors the installer takes over, as the DOS test helpers record them.
#pragma once

#include "dos/dos_state.h"
#include "dos/number_text.h"

// Writes "SSSS:OOOO,SSSS:OOOO,SSSS:OOOO": the int 23h (Ctrl-C), int 24h (device error) and
// int 1Bh (BIOS Ctrl-Break) vectors as they stand now; returns the position behind them.
inline char* PutHandlerVectors(char* at) {
  const uint8_t vectors[] = {0x23, 0x24, 0x1B};
  for (uint8_t v : vectors) {
    if (v != vectors[0]) *at++ = ',';
    at = PutHexWord(at, PeekWord(0, v * 4 + 2));
    *at++ = ':';
    at = PutHexWord(at, PeekWord(0, v * 4));
  }
  return at;
}
