#include "fs/Paths.h"

#include <windows.h>

namespace ks::fs {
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
    const bool absolute = IsDelimiter(path[0]) || (path.size() >= 2 && path[1] == ':');
    const DWORD needed = absolute ? 0 : GetCurrentDirectoryA(0, nullptr);
    if (needed == 0)
        return path;
    std::string folder(needed, '\0');
    const DWORD length = GetCurrentDirectoryA(needed, folder.data());
    if (length == 0 || length >= needed)
        return path;
    folder.resize(length);
    if (!IsDelimiter(folder.back()))
        folder += '\\';
    return folder + path;
}

} // namespace ks::fs
