#pragma once

// Steam's library folders: the Steam folder itself and the others its
// "steamapps\libraryfolders.vdf" lists. Only read, never written.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// Where Steam's own settings are, in HKEY_CURRENT_USER: its folder is the
// value SteamPath, spelt with "/" ("c:/program files (x86)/steam").
inline constexpr const char* kSteamKey = "Software\\Valve\\Steam";
inline constexpr const char* kSteamPathValue = "SteamPath";

// The list of library folders under a Steam folder.
inline constexpr const char* kLibraryFoldersFile = "steamapps\\libraryfolders.vdf";

// At most this much of the list is read, and at most this many libraries are
// taken from it: a damaged file costs no more than a sound one.
inline constexpr std::size_t kMaxLibraryFileBytes = 1024 * 1024;
inline constexpr std::size_t kMaxLibraries = 100;

// The library folders that the text of a libraryfolders.vdf names, in its
// order, in UTF-8 as the file has them. The file is Valve's key-value text in UTF-8:
// a key and its value, or a key and a block "{ ... }"; keys and values in
// double quotes ("\\" for "\", "\"" for a quote) or bare; "//" begins a
// comment. Both forms Steam has written are read: the older
//   "LibraryFolders" { "TimeNextStatsReport" "..." "1" "D:\\SteamLibrary" }
// (a numbered key's value) and the newer
//   "libraryfolders" { "1" { "path" "E:\\SteamLibrary" "apps" { ... } } }
// (the "path" of a numbered block). A name with a NUL or bytes of no UTF-8
// names no folder. Damaged text gives what could be read before the damage.
std::vector<std::string> LibraryFoldersIn(std::string_view text);

// The libraries of the Steam folder `steamFolder`, each with its final "\":
// the folder itself first, then those its list names (nothing more when the
// list is missing or unreadable).
std::vector<std::string> SteamLibraries(const std::string& steamFolder);

// The Steam folders to look in: SteamPath when it is set, otherwise
// "Program Files (x86)\Steam" of every fixed drive.
std::vector<std::string> SteamFolders();

} // namespace ks
