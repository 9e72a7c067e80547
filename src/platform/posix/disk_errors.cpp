// Each errno the layer meets, by the DOS code it stands for; any other is a general failure.
#include "platform/posix/disk_errors.h"

#include <cerrno>

DosCode DosCodeOf(HostError error) {
  switch (static_cast<int>(error)) {
    case 0:
      return kSuccess;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EROFS:
      return kWriteProtected;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return kDriveNotReady;
    case EIO:
    default:
      return kGeneralFailure;
  }
}
