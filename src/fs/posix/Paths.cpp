#include "fs/Paths.h"

#include <limits.h>
#include <unistd.h>

namespace ks::fs {

// Windows path forms as the file system layer takes them: a leading "\" or
// "/" is absolute, and so is a drive.
std::string FullPathName(const std::string& path)
{
    const bool absolute =
        (!path.empty() && IsDelimiter(path[0])) || (path.size() >= 2 && path[1] == ':');
    char folder[PATH_MAX];
    if (path.empty() || absolute || getcwd(folder, sizeof folder) == nullptr)
        return path;
    std::string full = folder;
    if (full.back() != '/')
        full += '/';
    return full + path;
}

} // namespace ks::fs
