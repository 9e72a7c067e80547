// Any int 21h call from the DOS test programs, with every register handed over and read back.
#pragma once

#include <cstdint>

#include "platform/dos/dos_call.h"

// Registers handed to DOS and read back from it.
struct DosRegisters {
  uint16_t ax, bx, cx, dx, si, di;
};

// Calls int 21h with every register from the block and back, for calls that need more than
// DosCall gives; true when DOS reports failure (carry set), with its error number in ax.
extern "C" bool CallDos(DosRegisters* r);
