#pragma once

// Symbolic links to folders, made and told as the world makes them. On
// Windows a link is CreateSymbolicLinkW's (given the right, or developer
// mode); Wine 8 answers success there and makes nothing, and has no
// junctions either, so under Wine the link is made from the Linux side, as
// "ln -s" on the Unix names of the two folders, which Wine shows as a
// reparse point.

#include <filesystem>
#include <string>

namespace ks::test {

// Paths are UTF-8, as the program's; a std::filesystem::path is one that
// test::NativePath gives.

// Makes `link`, a symbolic link to the existing folder `target` (absolute).
// False when none could be made here.
bool MakeFolderLink(const std::string& target, const std::string& link);

// Removes the link `link`, not what it leads to (under Wine it goes from the
// Linux side too: Wine's RemoveDirectoryW removes the folder it leads to,
// when that is empty, and DeleteFileW neither).
// False when it is no link or stays.
bool RemoveFolderLink(const std::string& link);

// Whether `path` is itself a symbolic link (on Windows: a reparse point),
// not what it leads to. (The standard library of mingw-w64 tells none.)
bool IsLink(const std::filesystem::path& path);

} // namespace ks::test
