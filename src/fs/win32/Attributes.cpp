// A file's attributes and times on Windows, and what identifies it: its
// volume and index, its final path, its size and last-write time.

#include "fs/win32/FileCalls.h"

namespace ks::fs {

using namespace win32;

namespace {

// The start of GetAttributes and SetAttributes: the path the wide calls
// take and the attributes found there.
[[nodiscard]] ErrorCode AskAttributes(const std::string& path, std::wstring& at, DWORD& found)
{
    if (const ErrorCode error = BeginAsking(FaultOp::Attributes, path, at))
        return error;
    found = AttributesAt(at);
    return found == kNoAttributes ? LastError() : kErrorSuccess;
}

} // namespace

ErrorCode SetReadOnly(const std::string& path, bool readOnly)
{
    KillPointHere();
    std::wstring at;
    if (const ErrorCode error = SystemPathOf(path, at))
        return error;
    DWORD attributes = AttributesAt(at);
    if (attributes == kNoAttributes)
        return LastError();
    attributes = readOnly ? attributes | FILE_ATTRIBUTE_READONLY
                          : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    return Counted(SetFileAttributesW(at.c_str(), attributes));
}

ErrorCode GetAttributes(const std::string& path, FileAttributes& attributes)
{
    attributes = {};
    std::wstring at;
    DWORD found = kNoAttributes;
    if (const ErrorCode error = AskAttributes(path, at, found))
        return error;
    attributes.hidden = (found & FILE_ATTRIBUTE_HIDDEN) != 0;
    attributes.system = (found & FILE_ATTRIBUTE_SYSTEM) != 0;
    return kErrorSuccess;
}

ErrorCode SetAttributes(const std::string& path, FileAttributes attributes)
{
    KillPointHere();
    std::wstring at;
    DWORD found = kNoAttributes;
    if (const ErrorCode error = AskAttributes(path, at, found))
        return error;
    if ((found & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return kErrorFileNotFound;
    // Only what SetFileAttributes sets; the rest is the file system's.
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD wanted = found & kSettable;
    if (attributes.hidden)
        wanted |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes.system)
        wanted |= FILE_ATTRIBUTE_SYSTEM;
    return Counted(SetFileAttributesW(at.c_str(), wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL));
}

ErrorCode SetLastWriteTime(const std::string& path, std::int64_t lastWrite)
{
    KillPointHere();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Attributes, path, at))
        return error;
    if (IsSet(AttributesAt(at), FILE_ATTRIBUTE_DIRECTORY))
        return kErrorFileNotFound;
    // The right to its attributes only: a read-only file takes a new time too.
    Handle file(CreateFileW(at.c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return LastError();
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(lastWrite));
    time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(lastWrite) >> 32);
    if (!SetFileTime(file.Get(), nullptr, nullptr, &time))
        return LastError();
    if (const ErrorCode closed = file.Close())
        return closed;
    return Counted(TRUE);
}

namespace {

// A file or folder opened to ask about it: no access asked and every kind
// of sharing given, so that the question never stands in the way of another
// program's handle, nor theirs in its way; a folder opens only with the
// backup semantics. INVALID_HANDLE_VALUE on a failure, `error` telling why.
HANDLE OpenToAsk(const std::string& path, ErrorCode& error)
{
    std::wstring at;
    error = BeginAsking(FaultOp::Exists, path, at);
    if (error != kErrorSuccess)
        return INVALID_HANDLE_VALUE;
    const HANDLE handle =
        CreateFileW(at.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        error = LastError();
    return handle;
}

} // namespace

ErrorCode IdentityOf(const std::string& path, FileIdentity& identity)
{
    identity = {};
    ErrorCode error = kErrorSuccess;
    const Handle handle(OpenToAsk(path, error));
    if (error != kErrorSuccess)
        return error;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.Get(), &information))
        return LastError();
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return kErrorSuccess;
}

ErrorCode FinalPathOf(const std::string& path, std::string& finalPath)
{
    finalPath.clear();
    ErrorCode error = kErrorSuccess;
    const Handle handle(OpenToAsk(path, error));
    if (error != kErrorSuccess)
        return error;
    std::wstring reached(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        length = GetFinalPathNameByHandleW(handle.Get(), reached.data(),
                                           static_cast<DWORD>(reached.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return LastError();
        if (length < reached.size())
            break;
        reached.resize(length); // the size needed, its NUL included
    }
    reached.resize(length);
    // "\\?\C:\..." or "\\?\UNC\server\share\...": the form the program's
    // paths have is without the prefix.
    finalPath = win32::ProgramPathOf(std::move(reached));
    if (finalPath.find(kNoForm) != std::string::npos) {
        finalPath.clear();
        return kErrorInvalidName;
    }
    return kErrorSuccess;
}

ErrorCode StampOf(const std::string& path, FileStamp& stamp)
{
    stamp = {};
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Exists, path, at))
        return error;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(at.c_str(), GetFileExInfoStandard, &data))
        return LastError();
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return kErrorFileNotFound;
    stamp = StampFrom(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
    return kErrorSuccess;
}

} // namespace ks::fs
