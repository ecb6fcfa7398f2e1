// The move of a file onto another drive on Windows: a copy into the partial
// file beside the target, made whole and flushed, renamed into place, then
// the source deleted through the handle that held it from the start.

#include "fs/win32/FileCalls.h"

#include <vector>

namespace ks::fs {

using namespace win32;

namespace {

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
        KillPointWriting(partial, buffer.data(), got);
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

} // namespace

namespace win32 {

// The move of a file onto another drive (see MoveOneFile in FileSystem.h):
// the target is whole and on disk before the source goes, and a failure
// before that leaves the source alone and no partial copy. The source is
// held from the start with the right to delete it, sharing only reading, so
// a program that holds it (a running game) stops the move before anything
// is written, and no one changes it during the copy.
ErrorCode MoveAcross(const std::wstring& from, const std::string& to, const std::wstring& toAt,
                     const char* partialName)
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
    // The move's own kill point stands for the partial copy's creation.
    BestEffort(Counted(TRUE));

    // A target named like the partial copy is in place once it is whole.
    const bool inPlace = SameFileName(to.substr(FolderOf(to, true).size()), partialName);
    ErrorCode error = CopyInto(source.Get(), data, out.Get());
    if (const ErrorCode closed = out.Close(); error == kErrorSuccess)
        error = closed;
    if (error == kErrorSuccess && !inPlace) {
        KillPointHere();
        error = Retried([&] {
            return Counted(MoveFileExW(partial.c_str(), toAt.c_str(), MOVEFILE_WRITE_THROUGH));
        });
    }
    if (error != kErrorSuccess) {
        RemovePartial(partial);
        return error;
    }
    // The target is in place. A failure from here on leaves both whole.
    KillPointHere();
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

} // namespace win32

} // namespace ks::fs
