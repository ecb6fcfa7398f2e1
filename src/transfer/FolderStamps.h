#pragma once

// What a command asks of many files in a few folders (the mod folder, a
// section's folder in the game), answered from one listing of each folder
// instead of one look-up per file. A path that a listing cannot answer for
// alone (see fs::FolderListing::Find), or in a folder that could not be
// listed, is looked up by itself: the answers are the file system's either
// way.
//
// A walk that only asks, before the command changes anything (where the mod
// stands, at the window's start and before a command), keeps one of its own
// and may take a listing's word for a file's absence too (FileExistsAsListed).
//
// A command keeps one FolderStamps from its checks to its last step, so each
// folder is listed once. A listing is as the folder was when it was first
// asked about, and what it does not hold is looked up: a file the command
// adds later is found by its look-up. A file the command changes or takes
// away itself is forgotten (Forget) before it is asked about again; the walk
// in, which asks only whether a listed name is a folder, moves files but
// turns none into a folder.

#include "fs/FileSystem.h"

#include <string>
#include <unordered_map>

namespace ks {

class FolderStamps {
public:
    // As fs::StampOf.
    [[nodiscard]] fs::ErrorCode StampOf(const std::string& path, fs::FileStamp& stamp);

    // As fs::FolderExists.
    bool FolderExists(const std::string& path);

    // As fs::FileExists, for a walk that only asks, before anything is added
    // to the folder: a path the listing tells is not there
    // (fs::FolderListing::Lacks) is not looked up either. (A file added
    // after the listing would pass for missing: once the command has put
    // files in, StampOf and FolderExists, which look them up, are the ones
    // to ask.)
    bool FileExistsAsListed(const std::string& path);

    // The listing's entry for `path` (a file or a folder); nullptr when the
    // listing cannot tell: the file system can.
    const fs::FolderEntry* Listed(const std::string& path);

    // As fs::FitsPathLimit for a file.
    bool FitsPathLimit(const std::string& path);

    // As fs::CheckCanChange.
    [[nodiscard]] fs::ErrorCode CheckCanChange(const std::string& path);

    // The command changed the file at `path`: it is looked up from now on.
    void Forget(const std::string& path);

private:
    fs::FolderListing& ListingOf(const std::string& folder);

    // By each folder as asked for; an empty listing for one that could not
    // be listed.
    std::unordered_map<std::string, fs::FolderListing> listings_;
};

} // namespace ks
