#pragma once

// The game's data folders that the sections of "KSinfo.dat" go into (their
// table, kSections, is modinfo/ModInfo.h's), made and removed.

#include "fs/Errors.h"
#include "modinfo/ModInfo.h"

#include <string>

namespace ks {

// The folder that holds the first three sections' folders (kSections),
// relative to GamePath. It is made with them, and goes after them.
inline constexpr const char* k3dDataFolder = "data\\3ddata\\";

// Makes a game-side folder with its parents (fs::ForceFolders). That a
// folder could not be made shows when a file is moved into it, so callers
// may ignore the code; a path that comes down to no folder at all (an empty
// GamePath with no "data" in the mod folder) raises "Unable to create
// directory" and stops the command.
[[nodiscard]] fs::ErrorCode MakeGameFolder(const std::string& folder);
// Makes the game-side folders the move sections go into (the sound folder
// is the game's own: it is never made).
void CreateGameFolders();
// Removes those of them that are left empty, data\3ddata\ after the last
// of its three; never the sound folder.
void RemoveGameFolders();

} // namespace ks
