// The walks over folders on Windows (FindFirstFileEx): the folders in a
// folder, the files under one with their sizes and times, and a folder's
// listing with the check before a change to one of its files.

#include "fs/win32/FileCalls.h"

#include <algorithm>

namespace ks::fs {

using namespace win32;

ErrorCode ListFolders(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Exists, folder, at))
        return error;
    if (!IsSet(AttributesAt(at), FILE_ATTRIBUTE_DIRECTORY))
        return kErrorPathNotFound;
    const ErrorCode error = WalkFolder(WithFinalDelimiter(folder),
                                       [&](const std::string& name, const WIN32_FIND_DATAW& found) {
                                           if (IsFolder(found))
                                               names.push_back(name);
                                           return kErrorSuccess;
                                       });
    std::sort(names.begin(), names.end());
    return error;
}

namespace {

// Appends the files under `folder` (ending in "\"), named from `prefix` on.
[[nodiscard]] ErrorCode ListInto(const std::string& folder, const std::string& prefix,
                                 std::vector<ListedFile>& files)
{
    return WalkFolder(folder, [&](const std::string& name, const WIN32_FIND_DATAW& found) {
        if (IsFolder(found))
            return ListInto(folder + name + "\\", prefix + name + "\\", files);
        files.push_back({prefix + name, StampFrom(found.nFileSizeHigh, found.nFileSizeLow,
                                                  found.ftLastWriteTime)});
        return kErrorSuccess;
    });
}

// Whether `folder` can be listed: within the path limit, and a folder
// (kErrorPathNotFound when there is none, or a file of that name).
[[nodiscard]] ErrorCode CheckFolderToList(const std::string& folder)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Exists, folder, at))
        return error;
    const DWORD attributes = AttributesAt(at);
    if (attributes == kNoAttributes) {
        const ErrorCode error = LastError();
        return error == kErrorFileNotFound ? kErrorPathNotFound : error;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return kErrorPathNotFound;
    return kErrorSuccess;
}

} // namespace

ErrorCode ListFiles(const std::string& folder, std::vector<ListedFile>& files)
{
    files.clear();
    if (const ErrorCode error = CheckFolderToList(folder))
        return error;
    const ErrorCode error = ListInto(WithFinalDelimiter(folder), "", files);
    std::sort(files.begin(), files.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
    return error;
}

namespace detail {

ErrorCode ReadFolder(const std::string& folder, FolderListing& listing)
{
    const std::string path = folder.empty() ? "." : folder;
    if (const ErrorCode error = CheckFolderToList(path))
        return error;
    // The system's form of a path in it starts with the folder's, which ends
    // in a delimiter when asked for with one.
    std::wstring at;
    if (const ErrorCode error = SystemPathOf(WithFinalDelimiter(path), at))
        return error;
    listing.full_ = win32::Utf8(at);
    return WalkFolder(WithFinalDelimiter(folder), [&](const std::string& name,
                                                      const WIN32_FIND_DATAW& found) {
        listing.Add(name, IsFolder(found), (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0,
                    IsFolder(found) ? FileStamp{}
                                    : StampFrom(found.nFileSizeHigh, found.nFileSizeLow,
                                                found.ftLastWriteTime));
        return kErrorSuccess;
    });
}

} // namespace detail

ErrorCode FolderListing::CheckCanChange(const FolderEntry& entry) const
{
    detail::Progress();
    if (const ErrorCode fault = CheckFault(FaultOp::Check))
        return fault;
    if (entry.isFolder || entry.readOnly)
        return kErrorAccessDenied;
    // As CheckCanChange opens it.
    return CheckOpensToChange(win32::Wide(std::string(full_).append(entry.name)));
}

} // namespace ks::fs
