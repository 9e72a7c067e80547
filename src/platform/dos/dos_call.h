// The ways the DOS backend calls DOS (int 21h). In the tiny model DS = ES = SS = CS, so a
// pointer's 16-bit offset is all DOS needs.
#pragma once

#include <cstdint>

#include "platform/dos_codes.h"

// What one call gives back: AX (0 when the call failed), and 0 on success, else DOS's error
// number, or kFirstDeviceError + the device error number when the device-error handler
// answered "fail" during the call. Returned in EAX.
struct DosReply {
  uint16_t ax;
  DosCode code;
};

// Calls int 21h with these registers, for functions that report failure through the carry
// flag; `bx` goes in DI as well (the second name of a rename).
extern "C" DosReply DosCall(uint16_t ax, uint16_t dx, uint16_t cx, uint16_t bx);

// Calls int 21h for a function that reports no failure and leaves the carry flag as it was
// (0Eh, 19h, 4Ch); gives AL.
inline uint8_t DosCallForValue(uint16_t ax, uint16_t dx = 0) {
  asm volatile("int $0x21" : "+a"(ax) : "d"(dx) : "cc", "memory");
  return static_cast<uint8_t>(ax);
}

// The offset of an object in the program's one segment.
inline uint16_t OffsetOf(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}
