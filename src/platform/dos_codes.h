// The DOS result codes this system gives and reports, each named once for the core and every
// backend. 0 is success; the run-error report shows the code as the program's exit status.
#pragma once

#include <cstdint>

using DosCode = uint16_t;

// What DOS's own calls give.
constexpr DosCode kFileNotFound = 2;
constexpr DosCode kPathNotFound = 3;
constexpr DosCode kTooManyOpenFiles = 4;
constexpr DosCode kAccessDenied = 5;
constexpr DosCode kInvalidHandle = 6;
constexpr DosCode kInvalidDrive = 15;
constexpr DosCode kNotSameDevice = 17;

// The text file faults, in run-error numbering.
constexpr DosCode kDiskFull = 101;  // fewer bytes taken than handed over
constexpr DosCode kFileNotOpen = 103;
constexpr DosCode kNotOpenForInput = 104;
constexpr DosCode kNotOpenForOutput = 105;

// Device errors: 150 + the number DOS hands its device-error handler (0 write-protected, 2 drive
// not ready, 12 general failure).
constexpr DosCode kFirstDeviceError = 150;
constexpr DosCode kWriteProtected = 150;
constexpr DosCode kDriveNotReady = 152;
constexpr DosCode kGeneralFailure = 162;
