// The one translation of the system's error codes into DOS result codes. The system's numbers
// below 32 are DOS's own; 19 to 31 are the device errors DOS hands its handler, 0 to 12.
#include "platform/windows/disk_errors.h"

namespace {

// The system's error codes met here (fixed numbers of the API).
constexpr SystemError kErrorFileNotFound = 2;
constexpr SystemError kErrorPathNotFound = 3;
constexpr SystemError kErrorTooManyOpenFiles = 4;
constexpr SystemError kErrorAccessDenied = 5;
constexpr SystemError kErrorInvalidHandle = 6;
constexpr SystemError kErrorInvalidDrive = 15;
constexpr SystemError kErrorNotSameDevice = 17;
constexpr SystemError kSharingViolation = 32;
constexpr SystemError kLockViolation = 33;
constexpr SystemError kHandleDiskFull = 39;
constexpr SystemError kFileExists = 80;
constexpr SystemError kDiskFullError = 112;
constexpr SystemError kInvalidName = 123;
constexpr SystemError kBadPathName = 161;
constexpr SystemError kAlreadyExists = 183;
constexpr SystemError kFileNameTooLong = 206;
constexpr SystemError kDirectoryName = 267;
constexpr SystemError kFirstDeviceErrorNumber = 19;  // write-protected
constexpr SystemError kLastDeviceErrorNumber = 31;   // general failure

}  // namespace

DosCode DosCodeOfSystemError(SystemError error) {
  if (error >= kFirstDeviceErrorNumber && error <= kLastDeviceErrorNumber)
    return static_cast<DosCode>(NumberOf(kFirstDeviceError) + error - kFirstDeviceErrorNumber);
  switch (error) {
    case 0:
      return kSuccess;
    case kErrorFileNotFound:
      return kFileNotFound;
    case kErrorPathNotFound:
      return kPathNotFound;
    case kErrorTooManyOpenFiles:
      return kTooManyOpenFiles;
    case kErrorAccessDenied:
      return kAccessDenied;
    case kErrorInvalidHandle:
      return kInvalidHandle;
    case kErrorInvalidDrive:
      return kInvalidDrive;
    case kErrorNotSameDevice:
      return kNotSameDevice;
    case kInvalidName:
    case kBadPathName:
    case kFileNameTooLong:
    case kDirectoryName:
      return kPathNotFound;
    case kSharingViolation:
    case kLockViolation:
    case kFileExists:
    case kAlreadyExists:
      return kAccessDenied;
    case kHandleDiskFull:
    case kDiskFullError:
      return kDiskFull;
    default:
      return kGeneralFailure;
  }
}
