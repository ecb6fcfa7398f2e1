// The file-system contract on Windows: the wide calls themselves, each path
// in the form win32/SystemPath.h makes (UTF-16, in full, after "\\?\").
// Two rules are checked here before the call, because Wine run as root lets
// both through while Windows refuses: a read-only file is not written,
// replaced or deleted (kErrorAccessDenied), and a path that reaches the path
// limit, as given or in its full form, fails (kErrorFilenameTooLong; no
// system call ever gets such a path). Sharing is the system's own
// (wineserver keeps it under Wine).
//
// In the test programs each change to disk first passes the kill point
// (KillPointHere), as on the POSIX side: a kill ends the process there with
// no clean-up. Only KillMode::Kill is kept here: Windows cannot lose what was
// not flushed on demand, nor stop a process between two calls from outside,
// so a power cut and a stop are the POSIX twin's alone (armed here, they have
// no effect).
//
// A move onto another drive is not left to MoveFileEx's copy, which leaves a
// half-written target behind when it fails (Wine's does on a full disk): the
// move asks for a rename only, and on ERROR_NOT_SAME_DEVICE copies into the
// partial file beside the target itself (MoveAcross.cpp).
//
// This file holds the changes to single files and folders and the checks
// before them; the walks over folders, the attributes and times, the move
// across drives and File are in the files beside it, and what they share is
// in FileCalls.h.

#include "fs/win32/FileCalls.h"

namespace ks::fs {

using namespace win32;

namespace {

unsigned long long changesMade = 0;

} // namespace

namespace win32 {

#ifdef KS_FAULT_INJECTION
namespace {

// Whether the kill point armed is the one to end the process at; the
// attempt is counted whatever the mode.
bool AtKillPointToEnd()
{
    return AtKillPoint() && ArmedKillMode() == KillMode::Kill;
}

// Ends the process at once: no destructors, no clean-up, no flush of ours.
[[noreturn]] void EndAtKillPoint()
{
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(kKilledExitCode));
    ExitProcess(static_cast<UINT>(kKilledExitCode)); // never reached
}

} // namespace

void KillPointHere()
{
    if (AtKillPointToEnd())
        EndAtKillPoint();
}

void KillPointWriting(HANDLE handle, const char* data, std::size_t size)
{
    if (!AtKillPointToEnd())
        return;
    for (std::size_t left = size / 2; left > 0;) {
        const DWORD chunk = left < kMaxChunk ? static_cast<DWORD>(left) : kMaxChunk;
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0)
            break;
        data += written;
        left -= written;
    }
    EndAtKillPoint();
}
#endif

ErrorCode Counted(BOOL done)
{
    if (!done)
        return LastError();
    ++changesMade;
    detail::Progress();
    return kErrorSuccess;
}

} // namespace win32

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

ErrorCode MoveOneFile(const std::string& from, const std::string& to, const char* partialName)
{
    KillPointHere();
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
    KillPointHere();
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
    KillPointHere();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Delete, path, at))
        return error;
    if (Refused(at))
        return kErrorAccessDenied;
    return Retried([&] { return Counted(DeleteFileW(at.c_str())); });
}

ErrorCode CreateFolder(const std::string& path)
{
    KillPointHere();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::CreateFolder, path, at))
        return error;
    return Counted(CreateDirectoryW(at.c_str(), nullptr));
}

ErrorCode RemoveFolder(const std::string& path)
{
    KillPointHere();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::RemoveFolder, path, at))
        return error;
    return Retried([&] { return Counted(RemoveDirectoryW(at.c_str())); });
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
    return CheckOpensToChange(at);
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

} // namespace ks::fs
