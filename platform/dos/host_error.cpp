/*
 * One switch maps an errno value to a DOS error; it keeps no state and takes the number as an
 * argument.
 */
#include "platform/dos/host_error.h"

#include <cerrno>

namespace dos {

DosError DosErrorOfErrno(int host_errno, DosError when_missing) {
  switch (host_errno) {
    case 0: return kOk;
    // Only ENOENT follows the caller's choice: ENOTDIR gives kPathNotFound even when when_missing
    // is kFileNotFound.
    case ENOENT: return when_missing;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case EXDEV: return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EIO: return kGeneralFailure;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDriveNotReady;
    default: return kAccessDenied;  // EACCES, EPERM, EROFS, EEXIST, EISDIR, ENOTEMPTY, EBUSY...
  }
}

}  // namespace dos
