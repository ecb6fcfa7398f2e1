#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ks {

// A Windows system error code (GetLastError); 0 means success.
using ErrorCode = std::uint32_t;

inline constexpr ErrorCode kErrorSuccess = 0;
inline constexpr ErrorCode kErrorFileNotFound = 2;
inline constexpr ErrorCode kErrorPathNotFound = 3;
inline constexpr ErrorCode kErrorTooManyOpenFiles = 4;
inline constexpr ErrorCode kErrorAccessDenied = 5;
inline constexpr ErrorCode kErrorSharingViolation = 32;
inline constexpr ErrorCode kErrorLockViolation = 33;
inline constexpr ErrorCode kErrorHandleDiskFull = 39;
inline constexpr ErrorCode kErrorDiskFull = 112;
inline constexpr ErrorCode kErrorInvalidName = 123;
inline constexpr ErrorCode kErrorDirNotEmpty = 145;
inline constexpr ErrorCode kErrorAlreadyExists = 183;
inline constexpr ErrorCode kErrorFilenameTooLong = 206;

// Run-time I/O error codes that are not Windows codes.
inline constexpr ErrorCode kErrorReadBeyondEnd = 100;
inline constexpr ErrorCode kErrorDiskWriteFailed = 101;
inline constexpr ErrorCode kErrorInvalidNumericInput = 106;

// The message the user sees for an I/O failure with this code:
// "File not found", "Invalid filename", ..., or "I/O error <code>".
std::string InOutErrorMessage(ErrorCode code);

// The one error type for failed file operations. It ends the running event
// handler; the application object shows it in the error box: its message,
// the file it concerns, what to do about the cause, and below that the notes
// that the handlers it passed through added.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(ErrorCode code);
    EInOutError(ErrorCode code, const std::string& message);

    ErrorCode Code() const noexcept { return code_; }

    // The file the failure concerns, as the program named it (relative to
    // the mod folder unless it holds a drive or starts with a backslash);
    // empty when it concerns no one file.
    const std::string& FileName() const noexcept { return fileName_; }
    void SetFileName(const std::string& path) { fileName_ = path; }

    // Lines for the player below the message, "\n\r" between them: what the
    // error left behind and what to do next.
    const std::string& Notes() const noexcept { return notes_; }
    void AddNote(const std::string& line);

private:
    ErrorCode code_;
    std::string fileName_;
    std::string notes_;
};

// Raises EInOutError for `code`, concerning the file `path`.
[[noreturn]] void RaiseInOutError(ErrorCode code, const std::string& path);

} // namespace ks
