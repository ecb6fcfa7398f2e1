#include "fs/Errors.h"

namespace ks::fs {

std::string InOutErrorMessage(ErrorCode code)
{
    switch (code) {
    case kErrorFileNotFound: return "File not found";
    case kErrorPathNotFound: return "Invalid filename";
    case kErrorTooManyOpenFiles: return "Too many open files";
    case kErrorAccessDenied: return "File access denied";
    case kErrorCannotMake: return "Unable to create directory";
    case kErrorDiskWriteFailed: return "Disk full";
    default: return "I/O error " + std::to_string(code);
    }
}

std::string NextStep(ErrorCode code)
{
    switch (code) {
    case kErrorSharingViolation:
    case kErrorLockViolation:
        return "The file is in use by another program: close the game, or the editor that holds "
               "it.";
    case kErrorAccessDenied:
        return "The file is read-only, or Windows does not let you change it: clear "
               "\"Read-only\" in its Properties, or start this program with \"Run as "
               "administrator\".";
    case kErrorFilenameTooLong:
        return "Its path is too long for Windows: move the game or the mod to a folder with a "
               "shorter path.";
    case kErrorHandleDiskFull:
    case kErrorDiskFull:
    case kErrorDiskWriteFailed:
        return "The disk is full: make room on it, for example by emptying the Recycle Bin.";
    default: return "";
    }
}

EInOutError::EInOutError(ErrorCode code) : EInOutError(code, InOutErrorMessage(code)) {}

EInOutError::EInOutError(ErrorCode code, const std::string& message)
    : std::runtime_error(message), code_(code)
{
}

void RaiseInOutError(ErrorCode code, const std::string& path)
{
    EInOutError error(code);
    error.SetFileName(path);
    throw error;
}

void EInOutError::AddNote(const std::string& line)
{
    if (!notes_.empty())
        notes_ += "\n\r";
    notes_ += line;
}

} // namespace ks::fs
