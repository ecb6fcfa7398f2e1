// The parts of the file system that are the same on every platform.

#include "fs/FileSystem.h"

#include "fs/Paths.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ks::fs {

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
    if (folder.size() < 3 || FolderExists(folder) || FolderOf(folder, true) == folder)
        return kErrorSuccess;
    if (const ErrorCode parent = ForceFolders(FolderOf(folder, true)))
        return parent;
    return CreateFolder(folder);
}

} // namespace ks::fs
