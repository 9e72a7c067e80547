// The one translation of the system's error codes into DOS result codes. The system's numbers
// below 32 are DOS's own; 19 to 31 are the device errors DOS hands its handler, 0 to 12.
#include "platform/windows/disk_errors.h"

namespace {

// The system's error codes met here (fixed numbers of the API).
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorInvalidDrive = 15;
constexpr uint32_t kErrorNotSameDevice = 17;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kLockViolation = 33;
constexpr uint32_t kHandleDiskFull = 39;
constexpr uint32_t kFileExists = 80;
constexpr uint32_t kDiskFullError = 112;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kBadPathName = 161;
constexpr uint32_t kAlreadyExists = 183;
constexpr uint32_t kFileNameTooLong = 206;
constexpr uint32_t kDirectoryName = 267;
constexpr uint32_t kFirstDeviceErrorNumber = 19;  // write-protected
constexpr uint32_t kLastDeviceErrorNumber = 31;   // general failure

}  // namespace

DosCode DosCodeOfSystemError(SystemError systemError) {
  const uint32_t error = static_cast<uint32_t>(systemError);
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
