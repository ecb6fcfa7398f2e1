#include "fs/Paths.h"

#include <windows.h>

namespace ks::fs {

std::string FullPathName(const std::string& path)
{
    // A NUL would cut the path short; such a path names no file anyway.
    if (path.empty() || path.find('\0') != std::string::npos)
        return path;
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return path;
    full.resize(length);
    return full;
}

} // namespace ks::fs
