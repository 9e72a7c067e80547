// The one way the DOS backend calls DOS (int 21h). In the tiny model DS = ES = SS = CS, so a
// pointer's 16-bit offset is all DOS needs.
#pragma once

#include <cstdint>

// Registers handed to DOS and read back from it.
struct DosRegisters {
  uint16_t ax, bx, cx, dx, si, di;
};

// Calls int 21h; true when DOS reports failure (carry set), with its error number in ax.
extern "C" __attribute__((regparm(3))) bool CallDos(DosRegisters* r);

// The offset of an object in the program's one segment.
inline uint16_t OffsetOf(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}
