/*
 * Folds the many errno values of POSIX calls into a few DOS codes; several causes share one code,
 * so the errno cannot be recovered from the result.
 */
#include "dos_error_codes.h"

#include <cerrno>

namespace tovrik {

DosError FromErrno(int error) {
  switch (error) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return DosError::AccessDenied;
    case EBADF:
      return DosError::InvalidHandle;
    case ENOMEM:
    case E2BIG:
      return DosError::NotEnoughMemory;
    case ENOEXEC:
      return DosError::BadFormat;
    case EINTR:
      return DosError::Interrupted;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
      return DosError::WriteFault;
    case EIO:
      return DosError::ReadFault;
    // Anything unlisted lands here, even 0, so call this only after a failure: it never gives
    // None.
    default:
      return DosError::GeneralFailure;
  }
}

}  // namespace tovrik
