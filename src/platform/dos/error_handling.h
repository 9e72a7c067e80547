// The DOS backend's side of the takeover of DOS's device-error and Ctrl-C handling and of the
// BIOS Ctrl-Break vector.
#pragma once

#include "platform/disk_services.h"
#include "platform/dos/dos_call.h"

// Puts back every vector that TakeOverErrorHandling took; harmless when none was taken.
void HandBackErrorHandling();

// The code of a DOS call: 0 on success, else DOS's error number, or 150 + the device error
// number when the device-error handler answered "fail".
DosCode ResultOf(bool failed, const DosRegisters& r);
