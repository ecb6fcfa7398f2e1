#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ks::fs {

// A Windows system error code (GetLastError); 0 means success. Every
// function that returns one is [[nodiscard]].
using ErrorCode = std::uint32_t;

// Marks a step whose outcome the caller does not use, a best-effort clean-up
// say: BestEffort(fs::DeleteOneFile(path)). Each such ignore reads the
// same, and says so.
inline void BestEffort(ErrorCode) noexcept {}

// Every code the program produces; the message the player sees for each is
// InOutErrorMessage's (Errors.cpp), what to do about it ui::NextStep's.
inline constexpr ErrorCode kErrorSuccess = 0;
inline constexpr ErrorCode kErrorFileNotFound = 2;
inline constexpr ErrorCode kErrorPathNotFound = 3;
inline constexpr ErrorCode kErrorTooManyOpenFiles = 4;
inline constexpr ErrorCode kErrorAccessDenied = 5;
inline constexpr ErrorCode kErrorInvalidHandle = 6;
inline constexpr ErrorCode kErrorNotSameDevice = 17;
inline constexpr ErrorCode kErrorGenFailure = 31;
inline constexpr ErrorCode kErrorSharingViolation = 32;
inline constexpr ErrorCode kErrorLockViolation = 33;
inline constexpr ErrorCode kErrorHandleDiskFull = 39;
inline constexpr ErrorCode kErrorCannotMake = 82;
inline constexpr ErrorCode kErrorDiskFull = 112;
inline constexpr ErrorCode kErrorInvalidName = 123;
inline constexpr ErrorCode kErrorDirNotEmpty = 145;
inline constexpr ErrorCode kErrorAlreadyExists = 183;
inline constexpr ErrorCode kErrorFilenameTooLong = 206;
inline constexpr ErrorCode kErrorWaitTimeout = 258; // another program held what was waited for
inline constexpr ErrorCode kErrorDirectory = 267;   // "The directory name is invalid"
inline constexpr ErrorCode kErrorIoDevice = 1117;
inline constexpr ErrorCode kErrorFileCorrupt = 1392; // a file of the program's it cannot read whole

// Run-time I/O error codes that are not Windows codes.
inline constexpr ErrorCode kErrorDiskWriteFailed = 101;
// A text-file operation on a file that is not open in the right mode; they
// show as "I/O error 103" and so on.
inline constexpr ErrorCode kErrorFileNotOpen = 103;
inline constexpr ErrorCode kErrorNotOpenForInput = 104;
inline constexpr ErrorCode kErrorNotOpenForOutput = 105;

// Whether `code` is one of the run-time codes above, which Windows gives
// other meanings.
inline bool IsRunTimeCode(ErrorCode code)
{
    return code == kErrorDiskWriteFailed || code == kErrorFileNotOpen ||
           code == kErrorNotOpenForInput || code == kErrorNotOpenForOutput;
}

// The message the user sees for an I/O failure with this code:
// "File not found", "Invalid filename", ..., or "I/O error <code>".
std::string InOutErrorMessage(ErrorCode code);

// Whether that message is a text of the program's own ("File not found"),
// not the bare "I/O error <code>".
bool HasOwnMessage(ErrorCode code);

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

// Whether `error` says that a file or folder, or a folder on its way, is not
// there.
inline bool MeansMissing(ErrorCode error)
{
    return error == kErrorFileNotFound || error == kErrorPathNotFound;
}

// Raises EInOutError for `code`, concerning the file `path`.
[[noreturn]] void RaiseInOutError(ErrorCode code, const std::string& path);

} // namespace ks::fs
