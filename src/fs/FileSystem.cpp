// The parts of the file system that are the same on every platform.

#include "fs/FileSystem.h"

#include "fs/Paths.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ks::fs {
namespace {

// Everything up to and including the last "\" or ":"; empty when there is none.
std::string ParentOf(const std::string& path)
{
    const auto pos = path.find_last_of("\\/:");
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

} // namespace

std::string PathFromStartingFolder(const std::string& path)
{
    const bool relative =
        !path.empty() && !IsDelimiter(path[0]) && path.find(':') == std::string::npos;
    return relative ? StartingFolder() + path : path;
}

bool SameFileName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

ErrorCode ListFiles(const std::string& folder, std::vector<std::string>& files)
{
    std::vector<ListedFile> listed;
    const ErrorCode error = ListFiles(folder, listed);
    files.clear();
    files.reserve(listed.size());
    for (ListedFile& file : listed)
        files.push_back(std::move(file.name));
    return error;
}

ErrorCode ForceFolders(const std::string& path)
{
    if (path.empty())
        return kErrorCannotMake;
    std::string folder = path;
    if (IsDelimiter(folder.back()))
        folder.pop_back();
    // A drive root ("C:", "\") or a bare delimiter needs no making.
    if (folder.size() < 3 || FolderExists(folder) || ParentOf(folder) == folder)
        return kErrorSuccess;
    if (const ErrorCode parent = ForceFolders(ParentOf(folder)))
        return parent;
    return CreateFolder(folder);
}

} // namespace ks::fs
