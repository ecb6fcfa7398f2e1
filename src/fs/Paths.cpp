// The parts of the path rules that are the same on every platform.

#include "fs/Paths.h"

#include "fs/Unicode.h"

#include <algorithm>
#include <cctype>

namespace ks::fs {

std::string FolderOf(const std::string& path, bool withDrive)
{
    const auto pos = path.find_last_of(withDrive ? "\\/:" : "\\/");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string ParentFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
}

std::vector<std::string> FolderAndAncestors(std::string path)
{
    std::vector<std::string> folders;
    path = WithoutFinalDelimiter(path);
    while (!path.empty()) {
        // "C:" alone would be the working folder of drive C.
        if (path.back() == ':')
            path += '\\';
        folders.push_back(path);
        if (IsDelimiter(path.back())) // a root
            break;
        path = ParentFolderOf(path);
    }
    return folders;
}

std::string WithFinalDelimiter(std::string folder)
{
    if (!folder.empty() && !IsDelimiter(folder.back()))
        folder += '\\';
    return folder;
}

std::string WithoutFinalDelimiter(std::string path)
{
    while (path.size() > 1 && IsDelimiter(path.back()) && path[path.size() - 2] != ':')
        path.pop_back();
    return path;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    if (folder.empty() || IsDelimiter(folder.back()))
        return folder + name;
    return folder + "\\" + name;
}

std::string Folded(std::string name)
{
    if (!IsAscii(name))
        return InCapitals(name);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

namespace {

// Set once the program has moved to its own folder.
std::string startingFolder;

} // namespace

std::string JoinedToWorkingFolder(const std::string& path)
{
    // A leading "\" or "/" is absolute, and so is a drive.
    const bool absolute =
        (!path.empty() && IsDelimiter(path[0])) || (path.size() >= 2 && path[1] == ':');
    const std::string folder = path.empty() || absolute ? "" : WorkingFolder();
    return folder.empty() ? path : folder + path;
}

bool WorkInProgramFolder()
{
    const std::string started = WorkingFolder();
    if (!EnterProgramFolder())
        return false;
    startingFolder = started;
    return true;
}

std::string StartingFolder()
{
    return startingFolder.empty() ? WorkingFolder() : startingFolder;
}

std::string PathFromStartingFolder(const std::string& path)
{
    const bool relative =
        !path.empty() && !IsDelimiter(path[0]) && path.find(':') == std::string::npos;
    return relative ? StartingFolder() + path : path;
}

bool SameFileName(const std::string& a, const std::string& b)
{
    if (!IsAscii(a) || !IsAscii(b))
        return Folded(a) == Folded(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace ks::fs
