/*
 * Gives fixed words for the codes listed and the bare number for the rest, so kFileNotOpen (103)
 * reads "Error 103".
 */
#include "platform/native/dos_reason.h"

std::string ReasonOf(DosCode code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Path not found";
    case kAccessDenied:
      return "Access denied";
    case kInvalidDrive:
      return "Invalid drive";
    case kNotSameDevice:
      return "Not same device";
    case kDiskFull:
      return "Disk full";
    default:
      return "Error " + std::to_string(code);
  }
}
