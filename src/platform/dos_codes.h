// The DOS result codes this system gives and reports, each named once for the core and every
// backend; the run-error report shows the code as the program's exit status. A type of its own,
// so that no other number (a host's error number) passes for a code unconverted: a number becomes
// a code, or a code a number, only where DOS or the report hands one over.
#pragma once

#include <cstdint>

enum class DosCode : uint16_t {
  kSuccess = 0,

  // What DOS's own calls give.
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kNotSameDevice = 17,

  // The text file faults, in run-error numbering.
  kDiskFull = 101,  // fewer bytes taken than handed over
  kFileNotOpen = 103,
  kNotOpenForInput = 104,
  kNotOpenForOutput = 105,

  // Device errors: 150 + the number DOS hands its device-error handler (0 write-protected, 2
  // drive not ready, 12 general failure).
  kFirstDeviceError = 150,
  kWriteProtected = 150,
  kDriveNotReady = 152,
  kGeneralFailure = 162,
};
using enum DosCode;

// The code's number, for the report and the exit status.
constexpr uint16_t NumberOf(DosCode code) {
  return static_cast<uint16_t>(code);
}
