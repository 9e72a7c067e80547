// What the DOS test helpers read of the machine: words of memory, their own segment, and the
// current drive and directory.
#pragma once

#include "dos/dos_registers.h"

// A word of memory anywhere, by segment and offset.
inline uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("pushw %%es\n\tmovw %1, %%es\n\tmovw %%es:(%%bx), %0\n\tpopw %%es"
               : "=r"(value)
               : "r"(segment), "b"(offset)
               : "memory");
  return value;
}

// The one segment of this program.
inline uint16_t OurSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

// Writes the current drive and directory, e.g. "C:\LORD", or "C:\?" when DOS cannot give the
// directory (no medium in the drive); returns the position behind them.
inline char* PutCurrentDirectory(char* at) {
  DosRegisters drive{0x1900, 0, 0, 0, 0, 0};
  CallDos(&drive);
  *at++ = static_cast<char>('A' + (drive.ax & 0xFF));
  *at++ = ':';
  *at++ = '\\';
  DosRegisters directory{0x4700, 0, 0, 0, OffsetOf(at), 0};
  if (CallDos(&directory)) {
    *at++ = '?';
    return at;
  }
  while (*at) ++at;
  return at;
}
