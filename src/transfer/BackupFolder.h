#pragma once

// The backup folder in the game folder: its names, whether it is there, and
// the names it holds. What it holds and why is SavedGameFiles.h's and
// Record.h's.

#include "fs/Errors.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ks {

inline constexpr char kBackupFolder[] = "data\\backup of sfx";

// The backup folder while it is being made or taken apart: its name with
// ".tmp" added.
inline constexpr auto kUnfinishedBackupFolderName = [] {
    constexpr char kAdded[] = ".tmp";
    std::array<char, sizeof kBackupFolder + sizeof kAdded - 1> name{};
    std::copy(std::begin(kBackupFolder), std::end(kBackupFolder) - 1, name.begin());
    std::copy(std::begin(kAdded), std::end(kAdded), name.begin() + sizeof kBackupFolder - 1);
    return name;
}();
inline constexpr const char* kUnfinishedBackupFolder = kUnfinishedBackupFolderName.data();

// Whether `error`, from listing or renaming the backup folder `path`, means
// that the folder is not there: it is missing, or the path's form rules it out.
bool MeansNoFolder(fs::ErrorCode error, const std::string& path);

// The names of the files in the game folder's `folder` (kBackupFolder or
// kUnfinishedBackupFolder), relative to it; nothing when there is no such
// folder. A folder that cannot be read raises: it must never pass for one
// that is not there.
std::optional<std::vector<std::string>> NamesInBackupFolder(const char* folder);

// Whether the backup folder, the record of what the game had, is there.
// A folder that cannot be read raises rather than pass for none.
bool BackupFolderExists();
// The same for the unfinished backup folder, the trace of an interrupted run.
bool UnfinishedBackupExists();

} // namespace ks
