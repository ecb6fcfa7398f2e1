#pragma once

// What the parts of the file system on Windows share (FileSystem.cpp,
// FolderWalks.cpp, Attributes.cpp, MoveAcross.cpp, File.cpp): the checks on
// attributes, the kill points, the count of changes made, the retried open,
// the walk over a folder and a handle closed on the way out.

#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "fs/Retry.h"
#include "fs/win32/SystemPath.h"
#include "fs/win32/Wide.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <windows.h>

namespace ks::fs::win32 {

constexpr DWORD kMaxChunk = 1u << 30; // ReadFile and WriteFile take a DWORD count
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

[[nodiscard]] inline ErrorCode LastError()
{
    return static_cast<ErrorCode>(GetLastError());
}

// The start of an operation of kind `op` on `path`: the fault seam's
// answer, then why the path cannot be used as given, if so; otherwise the
// path the wide calls take.
[[nodiscard]] inline ErrorCode BeginAsking(FaultOp op, const std::string& path, std::wstring& at)
{
    if (const ErrorCode fault = CheckFault(op))
        return fault;
    return SystemPathOf(path, at);
}

inline DWORD AttributesAt(const std::wstring& at)
{
    return GetFileAttributesW(at.c_str());
}

// The attributes of `path`; kNoAttributes when it cannot be used as given.
inline DWORD AttributesOf(const std::string& path)
{
    std::wstring at;
    return SystemPathOf(path, at) != kErrorSuccess ? kNoAttributes : AttributesAt(at);
}

inline bool IsSet(DWORD attributes, DWORD flags)
{
    return attributes != kNoAttributes && (attributes & flags) != 0;
}

// A file that may not be written, replaced or deleted: read-only, or a folder.
inline bool Refused(const std::wstring& at)
{
    return IsSet(AttributesAt(at), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
}

// A file that File::OpenWrite may not write over: one Refused, and one
// hidden or system, which Windows' CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL
// refuses by itself (access denied) and Wine writes over.
inline bool RefusedForWriting(const std::wstring& at)
{
    return IsSet(AttributesAt(at), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY |
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// The attributes a copy carries: read-only, hidden and system.
constexpr DWORD kCarried = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

#ifdef KS_FAULT_INJECTION
// Before each change to disk: in the test programs a kill point
// (FileSystem.cpp), which may end the process.
void KillPointHere();
// Before a change to disk that writes `size` bytes through `handle`:
// File::Write, and each write of a move's copy onto another drive. At its
// kill point it writes the first half and ends the process, as a crash
// would cut it.
void KillPointWriting(HANDLE handle, const char* data, std::size_t size);
#else
// The program itself has no kill points.
inline void KillPointHere() {}
inline void KillPointWriting(HANDLE, const char*, std::size_t) {}
#endif

// The result of a change to disk, counted when it was made (ChangesMade).
[[nodiscard]] ErrorCode Counted(BOOL done);

// The handle `open` (a CreateFile call) gives, the call tried again while
// another program holds the file for a moment (fs/Retry.h).
// INVALID_HANDLE_VALUE on a failure (GetLastError tells).
template <typename Open> HANDLE OpenRetried(Open open)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    const ErrorCode error = Retried([&] {
        handle = open();
        return handle == INVALID_HANDLE_VALUE ? LastError() : kErrorSuccess;
    });
    if (error != kErrorSuccess)
        SetLastError(error);
    return handle;
}

// Whether the file at `at` opens with the access every change needs, sharing
// everything: only another handle's refusal to share, or a lack of rights,
// makes it fail.
[[nodiscard]] inline ErrorCode CheckOpensToChange(const std::wstring& at)
{
    const HANDLE handle = OpenRetried([&] {
        return CreateFileW(at.c_str(), GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    CloseHandle(handle);
    return kErrorSuccess;
}

// The one walk over a folder's entries: `visit` gets each one but "." and
// "..", as the listing gives it (name, attributes, size and times at once).
// `folder` ends in a delimiter, or is empty for the working folder. A
// failure of `visit` ends the walk and is returned.
template <typename Visit> [[nodiscard]] ErrorCode WalkFolder(const std::string& folder, Visit visit)
{
    std::wstring pattern;
    if (const ErrorCode error = SystemPathOf(folder.empty() ? "*" : folder + "*", pattern))
        return error;
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return LastError();
    ErrorCode result = kErrorSuccess;
    do {
        const std::wstring_view wide = found.cFileName;
        if (wide != L"." && wide != L"..")
            result = visit(Utf8(wide), found);
    } while (result == kErrorSuccess && FindNextFileW(search, &found));
    if (result == kErrorSuccess && GetLastError() != ERROR_NO_MORE_FILES)
        result = LastError();
    FindClose(search);
    return result;
}

inline bool IsFolder(const WIN32_FIND_DATAW& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A handle closed on the way out.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }

    HANDLE Get() const { return handle_; }
    [[nodiscard]] ErrorCode Close()
    {
        return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) ? kErrorSuccess
                                                                         : LastError();
    }

private:
    HANDLE handle_;
};

inline std::int64_t TimeOf(const FILETIME& time)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                     time.dwLowDateTime);
}

inline FileStamp StampFrom(DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite)
{
    return {static_cast<std::uint64_t>(sizeHigh) << 32 | sizeLow, TimeOf(lastWrite)};
}

// The move of a file onto another drive, after MoveFileEx refused it with
// ERROR_NOT_SAME_DEVICE (MoveAcross.cpp).
[[nodiscard]] ErrorCode MoveAcross(const std::wstring& from, const std::string& to,
                                   const std::wstring& toAt, const char* partialName);

} // namespace ks::fs::win32
