// The one translation of host error numbers into DOS result codes.
#include "platform/posix/disk_errors.h"

#include <cerrno>

DosCode DosCodeOfErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    case EXDEV:
      return 17;
    case ENOSPC:
    case EDQUOT:
      return DiskFullCode;
    case EROFS:
      return 150;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return 152;
    case EIO:
    default:
      return 162;
  }
}

bool IsDiskFullErrno(int error) {
  return error == ENOSPC || error == EDQUOT;
}
