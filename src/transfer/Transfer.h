#pragma once

// Moving the mod's listed files between the mod folder (the working folder)
// and the game folder, section by section of the mod information file.

#include "fs/Errors.h"

#include <array>
#include <string>
#include <vector>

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
inline constexpr const char* kSectionFolders[] = {
    kBuildingsFolder, kTexturesFolder, kUnitsFolder, kModelFolder, kSoundFolder, kStringsFolder};
inline constexpr std::size_t kSoundSection = 4;

// The markers of "KSinfo.dat", each alone on its line.
inline constexpr const char* kTexturesMarker = "<textures>";
inline constexpr const char* kUnitsMarker = "<units>";
inline constexpr const char* kModelMarker = "<model>";
inline constexpr const char* kSoundMarker = "<sfx>";
inline constexpr const char* kStringsMarker = "<strings>";

// The marker that ends each section but the last, in the order of the sections.
inline constexpr const char* kSectionMarkers[] = {kTexturesMarker, kUnitsMarker, kModelMarker,
                                                  kSoundMarker, kStringsMarker};

// The entries of each section of "KSinfo.dat" as the walks read them, empty
// and refused ones included; every section empty when there is no such file.
using ListedFiles = std::array<std::vector<std::string>, 6>;
ListedFiles ReadListedFiles();

// The entries of the sound section that name a file the walks act on, as
// "KSinfo.dat" lists them now, or as `listed` holds them.
std::vector<std::string> ListedSoundFiles();
std::vector<std::string> ListedSoundFiles(const ListedFiles& listed);

// Copies `source` over `target` in one step: written to `partial` (on the same
// disk), forced to the disk, then put in the target's place, so that the
// target is always whole. Does nothing and answers false when there is no
// source.
enum class CopyAs { Text, Bytes };
bool CopyIntoPlace(const std::string& source, const std::string& target, const std::string& partial,
                   CopyAs how);

// Whether the transfers may act on an entry: it stays inside the folder it
// is joined onto (not absolute, not drive-qualified, no ".." component, no
// ":" or NUL anywhere), names no device ("CON", "COM1", ...) and is not the
// mod information file or a file of the program's own, as Windows reads
// names; holds no control character.
bool IsSafeEntry(const std::string& entry);

// Whether an entry names a file the transfers act on: not empty, and safe.
bool NamesAFile(const std::string& entry);

// An entry as Windows reads it: "." and empty names dropped, trailing dots
// and blanks cut from each name ("a\\.\\b.txt. \\" is "a\\b.txt").
std::string ResolvedEntry(const std::string& entry);

// The section walks. Each reads on through InfoFile from where the previous
// one stopped, keeps the line read in CurrentLine, and appends an error entry
// to ErrorText for each failed move.
void MoveSectionFiles(const std::string& SourcePrefix, const std::string& TargetPrefix,
                      const std::string& EndMarker);
void MoveStringFiles(const std::string& SourcePrefix, const std::string& TargetPrefix);
void CopySoundFiles();
void DeleteSoundFiles();

// The whole transfers over "KSinfo.dat".
void MoveModFilesIn();
void MoveModFilesOut();

// Takes out of the game every file the record holds that is still there as
// the program put it: moved back into the mod folder where it has no file of
// that name, deleted from the game where it has (the mod was unpacked again,
// or a newer version of it). A file changed since stays and is listed; one
// that cannot go yet (held open) is listed and counted in the outcome's filesStillToUndo.
// The sound copies over the game's own files are left for RestoreSoundLists.
// Then the game-side folders left empty go.
struct RecordedFile;

// Takes the mod's file `path` out of the game; one that cannot go yet (held
// open) is listed and counted in the outcome's filesStillToUndo.
void DeleteModFileFromGame(const std::string& path);
// Moves the mod's file `path` in the game back into the mod folder as
// `entry`; where the mod folder holds a file of that name again (the mod was
// unpacked anew, or a newer version of it), the game's copy is the one that
// goes. One that cannot go yet is listed and counted, as above.
void MoveModFileBack(const std::string& path, const std::string& entry);

void MoveRecordedFilesOut(const std::vector<RecordedFile>& record);
void CreateGameFolders();

// Makes a game-side folder with its parents (fs::ForceFolders). That a
// folder could not be made shows when a file is moved into it, so callers
// may ignore the code; a path that comes down to no folder at all (an empty
// GamePath with no "data" in the mod folder) raises "Unable to create
// directory" and stops the command.
[[nodiscard]] fs::ErrorCode MakeGameFolder(const std::string& folder);
void RemoveGameFolders();

} // namespace ks
