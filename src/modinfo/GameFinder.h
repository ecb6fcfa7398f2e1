#pragma once

// Where the game is: what makes a folder the game's, and the look for it
// before the game folder question is asked. Looking only reads: nothing is
// written anywhere.

#include <string>
#include <vector>

namespace ks {

// The game's sound folder and the four sound lists it holds: a folder holds
// the game when it has them (names match in any letter case).
inline constexpr const char* kGameSoundFolder = "data\\sfx\\";
inline constexpr const char* kGameSoundLists[] = {"AtreidesSFX.txt", "GeneralSFX.txt",
                                                  "HarkonnenSFX.txt", "OrdosSFX.txt"};

// Whether `folder` (with its final "\" or without) holds the game. An empty
// folder never does: it would name the working folder.
bool HoldsGame(const std::string& folder);

// The Uninstall key of Windows' list of installed programs.
inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Every folder found that holds the game, with its final "\", looking
// cheapest first:
// 1. the folder `modFolder` and its ancestors (a mod unpacked inside the
//    game): the nearest that holds the game is the one, and the look ends;
// 2. the install locations of the installed programs (the Uninstall keys
//    under HKLM, HKLM's 32-bit view and HKCU: InstallLocation, in double
//    quotes or not, else the folder of DisplayIcon, else of UninstallString);
// 3. the folders one level inside "steamapps\common" of every Steam library
//    (modinfo/SteamLibraries.h);
// 4. the folders one level inside the usual game folders of every fixed
//    drive: "Program Files", "Program Files (x86)", "Games", and the game
//    stores' libraries ("...\steamapps\common", "GOG Galaxy\Games", ...).
// A game is found once however many paths reach its folder (another
// spelling, a link or junction, a short name: the folder's identity on
// disk); the path kept is the first found.
std::vector<std::string> FindGames(const std::string& modFolder);

// The one folder FindGames finds; empty when it finds none or several.
std::string FoundGame(const std::string& modFolder);

// The mod folder as the look starts from it: the working folder, in full.
std::string ModFolder();

} // namespace ks
