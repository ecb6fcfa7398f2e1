#include "fs/Paths.h"

#include <filesystem>
#include <limits.h>
#include <system_error>
#include <unistd.h>

namespace ks::fs {

std::string WorkingFolder()
{
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == nullptr)
        return "";
    std::string full = folder;
    if (full.back() != '/')
        full += '/';
    return full;
}

// Windows path forms as the file system layer takes them.
std::string FullPathName(const std::string& path)
{
    return JoinedToWorkingFolder(path);
}

bool EnterProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return !error && program.has_parent_path() && chdir(program.parent_path().c_str()) == 0;
}

} // namespace ks::fs
