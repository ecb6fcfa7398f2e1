// Who holds a file, on Windows: the Restart Manager's list of the processes
// that use it. This program itself is left out (it never tells the player
// to close it). Wine's Restart Manager names no one.

#include "fs/Holders.h"

#include "fs/Paths.h"
#include "fs/win32/Wide.h"

#include <array>
#include <windows.h>
// After windows.h, which it needs.
#include <restartmanager.h>

namespace ks::fs {
namespace {

using win32::Utf8;
using win32::Wide;

// The name of the process's program file, without its folder; empty when it
// cannot be asked.
std::string ProgramFileName(DWORD processId)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return "";
    std::array<wchar_t, MAX_PATH> image{};
    DWORD length = static_cast<DWORD>(image.size());
    const BOOL asked = QueryFullProcessImageNameW(process, 0, image.data(), &length);
    CloseHandle(process);
    if (!asked)
        return "";
    const std::string path = Utf8(image.data());
    return path.substr(FolderOf(path).size());
}

FileHolder HolderFrom(const RM_PROCESS_INFO& info)
{
    FileHolder holder;
    holder.name = Utf8(info.strAppName);
    if (holder.name.empty())
        holder.name = ProgramFileName(info.Process.dwProcessId);
    holder.letsGoByItself = info.ApplicationType == RmService || info.ApplicationType == RmCritical;
    return holder;
}

// The processes the session's resources are used by.
std::vector<FileHolder> ListHolders(DWORD session)
{
    std::vector<RM_PROCESS_INFO> found(4);
    DWORD result = ERROR_MORE_DATA;
    UINT count = 0;
    // The list may grow between the two questions.
    for (int tries = 0; result == ERROR_MORE_DATA && tries < 3; ++tries) {
        UINT needed = 0;
        count = static_cast<UINT>(found.size());
        DWORD reasons = 0;
        result = RmGetList(session, &needed, &count, found.data(), &reasons);
        if (result == ERROR_MORE_DATA)
            found.resize(needed);
    }
    std::vector<FileHolder> holders;
    if (result != ERROR_SUCCESS)
        return holders;
    for (UINT i = 0; i < count && i < found.size(); ++i) {
        if (found[i].Process.dwProcessId == GetCurrentProcessId())
            continue;
        const FileHolder holder = HolderFrom(found[i]);
        if (!holder.name.empty())
            holders.push_back(holder);
    }
    return holders;
}

} // namespace

std::vector<FileHolder> HoldersOf(const std::string& path)
{
    DWORD session = 0;
    std::array<wchar_t, CCH_RM_SESSION_KEY + 1> key{};
    if (RmStartSession(&session, 0, key.data()) != ERROR_SUCCESS)
        return {};
    const std::wstring file = Wide(FullPathName(path));
    const wchar_t* files[] = {file.c_str()};
    std::vector<FileHolder> holders;
    if (RmRegisterResources(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS)
        holders = ListHolders(session);
    RmEndSession(session);
    return holders;
}

} // namespace ks::fs
