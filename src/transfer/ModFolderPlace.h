#pragma once

// Where the mod folder may be: anywhere but in a folder of the game's that
// the program writes into. A mod unpacked into the game's buildings folder,
// say, holds the very files the game would hold: the program would take its
// files for copies of themselves.

#include <optional>
#include <string>

namespace ks {

// A folder of the game's (GamePath joined with a section's folder, the sound
// folder or a backup folder) that the mod folder is, or lies inside.
struct GameFolderOfMod {
    std::string folder;
    bool isModFolder = false; // the mod folder is that folder itself
};

// The folder of the game's that the mod folder is or lies inside, however a
// path reaches either (a junction, a symbolic link, another spelling);
// nothing when it lies elsewhere, the game folder itself and its "data"
// folder included. A folder of the game's that cannot be asked about raises
// EInOutError.
std::optional<GameFolderOfMod> GameFolderHoldingModFolder();

} // namespace ks
