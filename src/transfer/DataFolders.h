#pragma once

// The game's data folders that the sections of "KSinfo.dat" go into.

#include "fs/Errors.h"
#include "modinfo/ModInfo.h"

#include <string>

namespace ks {

// The game-side folders, relative to GamePath.
inline constexpr const char* k3dDataFolder = "data\\3ddata\\"; // holds the first three
inline constexpr const char* kBuildingsFolder = "data\\3ddata\\buildings\\";
inline constexpr const char* kTexturesFolder = "data\\3ddata\\textures\\";
inline constexpr const char* kUnitsFolder = "data\\3ddata\\units\\";
inline constexpr const char* kModelFolder = "data\\model\\";
inline constexpr const char* kSoundFolder = "data\\sfx\\";
inline constexpr const char* kStringsFolder = "data\\strings\\";

// The game-side folder of each section, in the order of the sections.
inline constexpr const char* kSectionFolders[kSectionCount] = {
    kBuildingsFolder, kTexturesFolder, kUnitsFolder, kModelFolder, kSoundFolder, kStringsFolder};

// Makes a game-side folder with its parents (fs::ForceFolders). That a
// folder could not be made shows when a file is moved into it, so callers
// may ignore the code; a path that comes down to no folder at all (an empty
// GamePath with no "data" in the mod folder) raises "Unable to create
// directory" and stops the command.
[[nodiscard]] fs::ErrorCode MakeGameFolder(const std::string& folder);
// Makes the game-side folders the move sections go into.
void CreateGameFolders();
// Removes those of them that are left empty.
void RemoveGameFolders();

} // namespace ks
