#include "fs/Errors.h"

namespace ks::fs {
namespace {

std::string NumberedMessage(ErrorCode code)
{
    return "I/O error " + std::to_string(code);
}

} // namespace

std::string InOutErrorMessage(ErrorCode code)
{
    switch (code) {
    case kErrorFileNotFound: return "File not found";
    case kErrorPathNotFound: return "Invalid filename";
    case kErrorTooManyOpenFiles: return "Too many open files";
    case kErrorAccessDenied: return "File access denied";
    case kErrorCannotMake: return "Unable to create directory";
    case kErrorDiskWriteFailed: return "Disk full";
    default: return NumberedMessage(code);
    }
}

bool HasOwnMessage(ErrorCode code)
{
    return InOutErrorMessage(code) != NumberedMessage(code);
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
