#include "fs/Paths.h"

#include <vector>
#include <windows.h>

namespace ks::fs {

std::string WorkingFolder()
{
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    std::string folder(needed, '\0');
    const DWORD length = needed == 0 ? 0 : GetCurrentDirectoryA(needed, folder.data());
    if (length == 0 || length >= needed)
        return "";
    folder.resize(length);
    if (!IsDelimiter(folder.back()))
        folder += '\\';
    return folder;
}

namespace {

// Resolved by the system: nothing when it cannot be.
bool ResolvedBySystem(const std::string& path, std::string& full)
{
    // The ANSI call takes at most MAX_PATH characters; Wine's would act on
    // the first (length modulo 65,536) characters of a path of 65,536 or
    // more, and so name another file.
    if (path.size() >= MAX_PATH)
        return false;
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    full.assign(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return false;
    full.resize(length);
    return true;
}

} // namespace

std::string FullPathName(const std::string& path)
{
    // A NUL would cut the path short; such a path names no file anyway.
    if (path.empty() || path.find('\0') != std::string::npos)
        return path;
    std::string full;
    if (ResolvedBySystem(path, full))
        return full;
    // Too long for the system: a relative path is joined to the working
    // folder here, as the system would join it.
    return JoinedToWorkingFolder(path);
}

bool EnterProgramFolder()
{
    // In UTF-16: a folder whose name has no form in the ANSI code page is a
    // working folder all the same, and relative ANSI paths work in it.
    std::vector<wchar_t> program(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return false;
        if (length < program.size())
            break;
        if (program.size() >= 32768)
            return false;
        program.resize(program.size() * 2);
    }
    std::wstring folder(program.data());
    const std::size_t last = folder.find_last_of(L"\\/");
    if (last == std::wstring::npos)
        return false;
    // "C:\" keeps its delimiter: "C:" alone would be that drive's working folder.
    folder.resize(last + 1);
    return SetCurrentDirectoryW(folder.c_str()) != 0;
}

} // namespace ks::fs
