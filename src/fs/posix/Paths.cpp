#include "fs/Paths.h"

#include <filesystem>
#include <limits.h>
#include <system_error>
#include <unistd.h>

namespace ks::fs {
namespace {

// Set once the program has moved to its own folder.
std::string startingFolder;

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

} // namespace

// Windows path forms as the file system layer takes them: a leading "\" or
// "/" is absolute, and so is a drive.
std::string FullPathName(const std::string& path)
{
    const bool absolute =
        (!path.empty() && IsDelimiter(path[0])) || (path.size() >= 2 && path[1] == ':');
    const std::string folder = path.empty() || absolute ? "" : WorkingFolder();
    return folder.empty() ? path : folder + path;
}

bool WorkInProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path())
        return false;
    const std::string started = WorkingFolder();
    if (chdir(program.parent_path().c_str()) != 0)
        return false;
    startingFolder = started;
    return true;
}

std::string StartingFolder()
{
    return startingFolder.empty() ? WorkingFolder() : startingFolder;
}

} // namespace ks::fs
