// The file-system contract on Windows: the wide calls themselves, each path
// in the form win32/SystemPath.h makes (UTF-16, in full, after "\\?\").
// Two rules are checked here before the call, because Wine run as root lets
// both through while Windows refuses: a read-only file is not written,
// replaced or deleted (kErrorAccessDenied), and a path that reaches the path
// limit, as given or in its full form, fails (kErrorFilenameTooLong; no
// system call ever gets such a path). Sharing is the system's own
// (wineserver keeps it under Wine). Kill points are not kept here: the tests
// that use them fork, natively.
//
// A move onto another drive is not left to MoveFileEx's copy, which leaves a
// half-written target behind when it fails (Wine's does on a full disk): the
// move asks for a rename only, and on ERROR_NOT_SAME_DEVICE copies into the
// partial file beside the target itself (MoveAcross).

#include "fs/FileSystem.h"

#include "fs/Faults.h"
#include "fs/Retry.h"
#include "fs/Unicode.h"
#include "fs/win32/SystemPath.h"
#include "fs/win32/Wide.h"

#include <algorithm>
#include <array>
#include <utility>
#include <windows.h>

namespace ks::fs {
namespace {

constexpr DWORD kMaxChunk = 1u << 30; // ReadFile and WriteFile take a DWORD count
constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

using win32::SystemPathOf;

[[nodiscard]] ErrorCode LastError()
{
    return static_cast<ErrorCode>(GetLastError());
}

// The start of an operation of kind `op` on `path`: the fault seam's
// answer, then why the path cannot be used as given, if so; otherwise the
// path the wide calls take.
[[nodiscard]] ErrorCode BeginAsking(FaultOp op, const std::string& path, std::wstring& at)
{
    if (const ErrorCode fault = CheckFault(op))
        return fault;
    return SystemPathOf(path, at);
}

DWORD AttributesAt(const std::wstring& at)
{
    return GetFileAttributesW(at.c_str());
}

// The attributes of `path`; kNoAttributes when it cannot be used as given.
DWORD AttributesOf(const std::string& path)
{
    std::wstring at;
    return SystemPathOf(path, at) != kErrorSuccess ? kNoAttributes : AttributesAt(at);
}

bool IsSet(DWORD attributes, DWORD flags)
{
    return attributes != kNoAttributes && (attributes & flags) != 0;
}

// A file that may not be written, replaced or deleted: read-only, or a folder.
bool Refused(const std::wstring& at)
{
    return IsSet(AttributesAt(at), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
}

// A file that File::OpenWrite may not write over: one Refused, and one
// hidden or system, which Windows' CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL
// refuses by itself (access denied) and Wine writes over.
bool RefusedForWriting(const std::wstring& at)
{
    return IsSet(AttributesAt(at), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY |
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// The attributes a copy carries: read-only, hidden and system.
constexpr DWORD kCarried = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

HANDLE AsHandle(void* handle)
{
    return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

void* FromHandle(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

unsigned long long changesMade = 0;

// The result of a change to disk, counted when it was made.
[[nodiscard]] ErrorCode Counted(BOOL done)
{
    if (!done)
        return LastError();
    ++changesMade;
    detail::Progress();
    return kErrorSuccess;
}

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
            result = visit(win32::Utf8(wide), found);
    } while (result == kErrorSuccess && FindNextFileW(search, &found));
    if (result == kErrorSuccess && GetLastError() != ERROR_NO_MORE_FILES)
        result = LastError();
    FindClose(search);
    return result;
}

bool IsFolder(const WIN32_FIND_DATAW& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

bool FileExists(const std::string& path)
{
    if (CheckFault(FaultOp::Exists) != kErrorSuccess)
        return false;
    const DWORD attributes = AttributesOf(path);
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path)
{
    if (CheckFault(FaultOp::Exists) != kErrorSuccess)
        return false;
    return IsSet(AttributesOf(path), FILE_ATTRIBUTE_DIRECTORY);
}

ErrorCode ListFolders(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Exists, folder, at))
        return error;
    if (!IsSet(AttributesAt(at), FILE_ATTRIBUTE_DIRECTORY))
        return kErrorPathNotFound;
    const ErrorCode error = WalkFolder(WithFinalDelimiter(folder),
                                       [&](const std::string& name, const WIN32_FIND_DATAW& found) {
                                           if (IsFolder(found))
                                               names.push_back(name);
                                           return kErrorSuccess;
                                       });
    std::sort(names.begin(), names.end());
    return error;
}

namespace {

// A handle of the move onto another drive, closed on the way out.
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

// Sets a file's attributes and times through its handle; a zero leaves one
// as it is.
[[nodiscard]] ErrorCode SetBasicInfo(HANDLE handle, DWORD attributes, const FILETIME* lastWrite)
{
    FILE_BASIC_INFO info{};
    info.FileAttributes = attributes;
    if (lastWrite != nullptr) {
        info.LastWriteTime.LowPart = lastWrite->dwLowDateTime;
        info.LastWriteTime.HighPart = static_cast<LONG>(lastWrite->dwHighDateTime);
    }
    return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) ? kErrorSuccess
                                                                                 : LastError();
}

// Copies the bytes of `source` into `partial`, then gives it the source's
// last-write time and its read-only, hidden and system attributes and forces
// it to the disk.
[[nodiscard]] ErrorCode CopyInto(HANDLE source, const BY_HANDLE_FILE_INFORMATION& data,
                                 HANDLE partial)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        if (const ErrorCode fault = CheckFault(FaultOp::Read))
            return fault;
        DWORD got = 0;
        if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return LastError();
        if (got == 0)
            break;
        if (const ErrorCode fault = CheckFault(FaultOp::Write))
            return fault;
        DWORD written = 0;
        if (!WriteFile(partial, buffer.data(), got, &written, nullptr))
            return LastError();
        // Less written and no error: the disk took no more ("Disk full").
        if (written != got)
            return kErrorDiskWriteFailed;
        BestEffort(Counted(TRUE));
    }
    const DWORD carried = data.dwFileAttributes & kCarried;
    if (const ErrorCode error = SetBasicInfo(partial, carried, &data.ftLastWriteTime))
        return error;
    if (const ErrorCode fault = CheckFault(FaultOp::Flush))
        return fault;
    return FlushFileBuffers(partial) ? kErrorSuccess : LastError();
}

// Removes a partial copy, read-only or not.
void RemovePartial(const std::wstring& partial)
{
    SetFileAttributesW(partial.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(partial.c_str());
}

// The move of a file onto another drive (see MoveOneFile in FileSystem.h):
// the target is whole and on disk before the source goes, and a failure
// before that leaves the source alone and no partial copy. The source is
// held from the start with the right to delete it, sharing only reading, so
// a program that holds it (a running game) stops the move before anything
// is written, and no one changes it during the copy.
[[nodiscard]] ErrorCode MoveAcross(const std::wstring& from, const std::string& to,
                                   const std::wstring& toAt, const char* partialName)
{
    const DWORD attributes = AttributesAt(from);
    if (attributes == kNoAttributes)
        return LastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return kErrorNotSameDevice;
    if (AttributesAt(toAt) != kNoAttributes)
        return kErrorAlreadyExists;
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
        return LastError();
    std::wstring partial;
    if (const ErrorCode error = SystemPathOf(FolderOf(to, true) + partialName, partial))
        return error;

    if (const ErrorCode fault = CheckFault(FaultOp::Open))
        return fault;
    Handle source(OpenRetried([&] {
        return CreateFileW(from.c_str(), GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr);
    }));
    BY_HANDLE_FILE_INFORMATION data{};
    if (source.Get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(source.Get(), &data))
        return LastError();
    // One an interruption left read-only, hidden or system is written over
    // all the same (Windows creates no file over a hidden or system one).
    if (IsSet(AttributesAt(partial), kCarried))
        SetFileAttributesW(partial.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (const ErrorCode fault = CheckFault(FaultOp::Open))
        return fault;
    Handle out(OpenRetried([&] {
        return CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }));
    if (out.Get() == INVALID_HANDLE_VALUE)
        return LastError();
    BestEffort(Counted(TRUE));

    // A target named like the partial copy is in place once it is whole.
    const bool inPlace = SameFileName(to.substr(FolderOf(to, true).size()), partialName);
    ErrorCode error = CopyInto(source.Get(), data, out.Get());
    if (const ErrorCode closed = out.Close(); error == kErrorSuccess)
        error = closed;
    if (error == kErrorSuccess && !inPlace)
        error = Retried([&] {
            return Counted(MoveFileExW(partial.c_str(), toAt.c_str(), MOVEFILE_WRITE_THROUGH));
        });
    if (error != kErrorSuccess) {
        RemovePartial(partial);
        return error;
    }
    // The target is in place. A failure from here on leaves both whole.
    const DWORD readOnly = data.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    if (readOnly != 0) {
        const DWORD rest = data.dwFileAttributes & ~readOnly;
        if (const ErrorCode cleared =
                SetBasicInfo(source.Get(), rest != 0 ? rest : FILE_ATTRIBUTE_NORMAL, nullptr))
            return cleared;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(source.Get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
        error = LastError();
        if (readOnly != 0)
            BestEffort(SetBasicInfo(source.Get(), data.dwFileAttributes, nullptr));
        return error;
    }
    // Deleted as the handle closes.
    BestEffort(source.Close());
    return Counted(TRUE);
}

} // namespace

ErrorCode MoveOneFile(const std::string& from, const std::string& to, const char* partialName)
{
    std::wstring fromAt;
    std::wstring toAt;
    if (const ErrorCode error = BeginAsking(FaultOp::Move, from, fromAt))
        return error;
    if (const ErrorCode error = SystemPathOf(to, toAt))
        return error;
    const ErrorCode moved =
        Retried([&] { return Counted(MoveFileExW(fromAt.c_str(), toAt.c_str(), 0)); });
    if (moved != kErrorNotSameDevice)
        return moved;
    return MoveAcross(fromAt, to, toAt, partialName);
}

ErrorCode ReplaceOneFile(const std::string& from, const std::string& to)
{
    std::wstring fromAt;
    std::wstring toAt;
    if (const ErrorCode error = BeginAsking(FaultOp::Replace, from, fromAt))
        return error;
    if (const ErrorCode error = SystemPathOf(to, toAt))
        return error;
    const DWORD source = AttributesAt(fromAt);
    if (source == kNoAttributes)
        return LastError();
    if ((source & FILE_ATTRIBUTE_DIRECTORY) != 0 || Refused(toAt))
        return kErrorAccessDenied;
    return Retried([&] {
        return Counted(MoveFileExW(fromAt.c_str(), toAt.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    });
}

ErrorCode DeleteOneFile(const std::string& path)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Delete, path, at))
        return error;
    if (Refused(at))
        return kErrorAccessDenied;
    return Retried([&] { return Counted(DeleteFileW(at.c_str())); });
}

ErrorCode CreateFolder(const std::string& path)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::CreateFolder, path, at))
        return error;
    return Counted(CreateDirectoryW(at.c_str(), nullptr));
}

ErrorCode RemoveFolder(const std::string& path)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::RemoveFolder, path, at))
        return error;
    return Retried([&] { return Counted(RemoveDirectoryW(at.c_str())); });
}

ErrorCode SetReadOnly(const std::string& path, bool readOnly)
{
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
    if (const ErrorCode error = BeginAsking(FaultOp::Attributes, path, at))
        return error;
    const DWORD found = AttributesAt(at);
    if (found == kNoAttributes)
        return LastError();
    attributes.hidden = (found & FILE_ATTRIBUTE_HIDDEN) != 0;
    attributes.system = (found & FILE_ATTRIBUTE_SYSTEM) != 0;
    return kErrorSuccess;
}

ErrorCode SetAttributes(const std::string& path, FileAttributes attributes)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Attributes, path, at))
        return error;
    const DWORD found = AttributesAt(at);
    if (found == kNoAttributes)
        return LastError();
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

std::int64_t TimeOf(const FILETIME& time)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                     time.dwLowDateTime);
}

FileStamp StampFrom(DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite)
{
    return {static_cast<std::uint64_t>(sizeHigh) << 32 | sizeLow, TimeOf(lastWrite)};
}

// Appends the files under `folder` (ending in "\"), named from `prefix` on.
[[nodiscard]] ErrorCode ListInto(const std::string& folder, const std::string& prefix,
                                 std::vector<ListedFile>& files)
{
    return WalkFolder(folder, [&](const std::string& name, const WIN32_FIND_DATAW& found) {
        if (IsFolder(found))
            return ListInto(folder + name + "\\", prefix + name + "\\", files);
        files.push_back({prefix + name, StampFrom(found.nFileSizeHigh, found.nFileSizeLow,
                                                  found.ftLastWriteTime)});
        return kErrorSuccess;
    });
}

// Whether `folder` can be listed: within the path limit, and a folder
// (kErrorPathNotFound when there is none, or a file of that name).
[[nodiscard]] ErrorCode CheckFolderToList(const std::string& folder)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Exists, folder, at))
        return error;
    const DWORD attributes = AttributesAt(at);
    if (attributes == kNoAttributes) {
        const ErrorCode error = LastError();
        return error == kErrorFileNotFound ? kErrorPathNotFound : error;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return kErrorPathNotFound;
    return kErrorSuccess;
}

// A file or folder opened to ask about it: no access asked and every kind
// of sharing given, so that the question never stands in the way of another
// program's handle, nor theirs in its way; a folder opens only with the
// backup semantics. INVALID_HANDLE_VALUE on a failure (GetLastError tells).
HANDLE OpenToAsk(const std::wstring& at)
{
    return CreateFileW(at.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

ErrorCode IdentityOf(const std::string& path, FileIdentity& identity)
{
    identity = {};
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Exists, path, at))
        return error;
    const Handle handle(OpenToAsk(at));
    if (handle.Get() == INVALID_HANDLE_VALUE)
        return LastError();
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
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Exists, path, at))
        return error;
    const Handle handle(OpenToAsk(at));
    if (handle.Get() == INVALID_HANDLE_VALUE)
        return LastError();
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

ErrorCode ListFiles(const std::string& folder, std::vector<ListedFile>& files)
{
    files.clear();
    if (const ErrorCode error = CheckFolderToList(folder))
        return error;
    const ErrorCode error = ListInto(WithFinalDelimiter(folder), "", files);
    std::sort(files.begin(), files.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
    return error;
}

namespace detail {

ErrorCode ReadFolder(const std::string& folder, FolderListing& listing)
{
    const std::string path = folder.empty() ? "." : folder;
    if (const ErrorCode error = CheckFolderToList(path))
        return error;
    // The system's form of a path in it starts with the folder's, which ends
    // in a delimiter when asked for with one.
    std::wstring at;
    if (const ErrorCode error = SystemPathOf(WithFinalDelimiter(path), at))
        return error;
    listing.full_ = win32::Utf8(at);
    return WalkFolder(WithFinalDelimiter(folder), [&](const std::string& name,
                                                      const WIN32_FIND_DATAW& found) {
        listing.Add(name, IsFolder(found), (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0,
                    IsFolder(found) ? FileStamp{}
                                    : StampFrom(found.nFileSizeHigh, found.nFileSizeLow,
                                                found.ftLastWriteTime));
        return kErrorSuccess;
    });
}

} // namespace detail

ErrorCode FolderListing::CheckCanChange(const FolderEntry& entry) const
{
    detail::Progress();
    if (const ErrorCode fault = CheckFault(FaultOp::Check))
        return fault;
    if (entry.isFolder || entry.readOnly)
        return kErrorAccessDenied;
    // As CheckCanChange opens it: only another handle's refusal to share, or
    // a lack of rights, makes it fail.
    const std::wstring at = win32::Wide(std::string(full_).append(entry.name));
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

bool IsReadOnly(const std::string& path)
{
    return IsSet(AttributesOf(path), FILE_ATTRIBUTE_READONLY);
}

ErrorCode CheckCanChange(const std::string& path)
{
    detail::Progress();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Check, path, at))
        return error;
    if (Refused(at))
        return kErrorAccessDenied;
    // The access every change needs, sharing everything: only another
    // handle's refusal to share, or a lack of rights, makes it fail.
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

bool FitsPathLimit(const std::string& path)
{
    std::wstring at;
    const ErrorCode error = SystemPathOf(path, at);
    return error != kErrorFilenameTooLong && error != kErrorInvalidName;
}

unsigned long long ChangesMade()
{
    return changesMade;
}

// ---------------------------------------------------------------------------

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (handle_ != nullptr)
            CloseHandle(AsHandle(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

File::~File()
{
    if (handle_ != nullptr)
        CloseHandle(AsHandle(handle_));
}

ErrorCode File::OpenRead(const std::string& path, File& file)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Open, path, at))
        return error;
    const HANDLE handle = CreateFileW(at.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    file = File();
    file.handle_ = FromHandle(handle);
    return kErrorSuccess;
}

ErrorCode File::OpenWrite(const std::string& path, File& file)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Open, path, at))
        return error;
    if (RefusedForWriting(at))
        return kErrorAccessDenied;
    const HANDLE handle = OpenRetried([&] {
        return CreateFileW(at.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    file = File();
    file.handle_ = FromHandle(handle);
    return Counted(TRUE);
}

bool File::IsOpen() const noexcept
{
    return handle_ != nullptr;
}

ErrorCode File::Read(void* buffer, std::size_t size, std::size_t& done)
{
    done = 0;
    detail::Progress();
    if (const ErrorCode fault = CheckFault(FaultOp::Read))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    DWORD got = 0;
    const DWORD wanted = size < kMaxChunk ? static_cast<DWORD>(size) : kMaxChunk;
    if (!ReadFile(AsHandle(handle_), buffer, wanted, &got, nullptr))
        return LastError();
    done = got;
    return kErrorSuccess;
}

ErrorCode File::Write(const void* buffer, std::size_t size)
{
    if (const ErrorCode fault = CheckFault(FaultOp::Write))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    const char* data = static_cast<const char*>(buffer);
    while (size > 0) {
        const DWORD chunk = size < kMaxChunk ? static_cast<DWORD>(size) : kMaxChunk;
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), data, chunk, &written, nullptr))
            return LastError();
        // Nothing written and no error: the disk took no more ("Disk full").
        if (written == 0)
            return kErrorDiskWriteFailed;
        data += written;
        size -= written;
    }
    return Counted(TRUE);
}

ErrorCode File::Flush()
{
    if (const ErrorCode fault = CheckFault(FaultOp::Flush))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    return FlushFileBuffers(AsHandle(handle_)) ? kErrorSuccess : LastError();
}

ErrorCode File::Close()
{
    if (const ErrorCode fault = CheckFault(FaultOp::Close))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    return CloseHandle(AsHandle(std::exchange(handle_, nullptr))) ? kErrorSuccess : LastError();
}

} // namespace ks::fs
