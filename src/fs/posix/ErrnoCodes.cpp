#include "fs/posix/ErrnoCodes.h"

#include <cerrno>

namespace ks::fs::posix {

ErrorCode FromErrno(int error)
{
    switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return kErrorAccessDenied;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case EEXIST: return kErrorAlreadyExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EBUSY: return kErrorSharingViolation;
    case EXDEV: return kErrorNotSameDevice;
    case ELOOP: return kErrorInvalidName;
    case EIO: return kErrorIoDevice;
    default: return kErrorGenFailure;
    }
}

} // namespace ks::fs::posix
