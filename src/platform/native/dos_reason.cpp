/*
 * Turns a DosCode into words: named codes through a switch, device errors through a table, and
 * whatever is left as the general failure.
 */
#include "platform/native/dos_reason.h"

namespace {

// What DOS says of each device error, 0 to 12.
constexpr const char* kDeviceErrorReasons[] = {
    "Write protect error", "Unknown unit", "Drive not ready", "Unknown command",
    "Data error (CRC)",    "Bad request",  "Seek error",      "Unknown media type",
    "Sector not found",    "Out of paper", "Write fault",     "Read fault",
    "General failure"};

}  // namespace

std::string ReasonOf(DosCode code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "Access denied";
    case kInvalidHandle:
      return "Invalid handle";
    case kInvalidDrive:
      return "Invalid drive";
    case kNotSameDevice:
      return "Not same device";
    case kDiskFull:
      return "Disk full";
    case kFileNotOpen:
    case kNotOpenForInput:
    case kNotOpenForOutput:
      return "File not open";
    default:
      break;
  }
  // The range test keeps the index inside the table, whose entries must follow the order of the
  // device codes from kFirstDeviceError on: a code two above it gives index 2, "Drive not ready".
  // A code outside the range never reaches the table.
  const bool device = code >= kFirstDeviceError && code <= kGeneralFailure;
  return device ? kDeviceErrorReasons[NumberOf(code) - NumberOf(kFirstDeviceError)]
                : "General failure";
}
