#include "transfer/Transfer.h"

#include "modinfo/ModInfo.h"
#include "platform/FileSystem.h"
#include "transfer/SharedState.h"
#include "transfer/SoundLists.h"

#include <algorithm>
#include <string>

namespace ks {
namespace {

constexpr const char* kTexturesMarker = "<textures>";
constexpr const char* kUnitsMarker = "<units>";
constexpr const char* kModelMarker = "<model>";
constexpr const char* kSoundMarker = "<sfx>";
constexpr const char* kStringsMarker = "<strings>";

// The state line, the game folder line and the free line: the transfers use
// GamePath as resolved at start-up, not what the file says now.
constexpr int kHeaderLines = 3;

void AddErrorEntry(const std::string& entry)
{
    ErrorText += "Could not move: \"";
    ErrorText += entry;
    ErrorText += "\". File not found!\n\r";
}

// Reads the next line into CurrentLine; false, reading nothing, at the end of
// the file, so that a section whose marker never comes ends there and every
// later section finds the end at once.
bool ReadNextLine()
{
    if (InfoFile.Eof())
        return false;
    InfoFile.ReadLine(CurrentLine);
    return true;
}

// An empty entry names no file, so its move fails like that of a missing one;
// deciding that here keeps a game-side folder (prefix + "") out of the move.
void MoveEntry(const std::string& sourcePrefix, const std::string& targetPrefix,
               const std::string& entry)
{
    if (entry.empty() || !IsSafeEntry(entry) ||
        platform::MoveOneFile(sourcePrefix + entry, targetPrefix + entry) != kErrorSuccess)
        AddErrorEntry(entry);
}

// Closes InfoFile on the way out of a transfer, an error included: the same
// command goes on to rewrite the mod information file.
class InfoFileRelease {
public:
    InfoFileRelease() = default;
    InfoFileRelease(const InfoFileRelease&) = delete;
    InfoFileRelease& operator=(const InfoFileRelease&) = delete;
    ~InfoFileRelease() { InfoFile = TextFile(); }
};

// Walks the sound section to its marker. An empty entry names no file; an
// unsafe one is reported; `act` gets each of the others.
template <typename Action> void WalkSoundSection(Action act)
{
    while (ReadNextLine() && CurrentLine != kStringsMarker) {
        if (CurrentLine.empty())
            continue;
        if (IsSafeEntry(CurrentLine))
            act(CurrentLine);
        else
            AddErrorEntry(CurrentLine);
    }
}

void OpenInfoFile()
{
    InfoFile.Reset(kInfoFileName);
    for (int i = 0; i < kHeaderLines; ++i)
        InfoFile.ReadLine(CurrentLine);
}

} // namespace

bool IsSafeEntry(const std::string& entry)
{
    // A ":" is a drive ("C:x") or an alternate data stream ("x:stream").
    if (entry.find(':') != std::string::npos)
        return false;
    if (!entry.empty() && (entry.front() == '\\' || entry.front() == '/'))
        return false;
    // The entry as Windows reads it: "." names dropped, and trailing dots and
    // blanks cut from each name.
    std::string resolved;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = entry.find_first_of("\\/", start);
        const std::string name = entry.substr(start, end == std::string::npos ? end : end - start);
        const std::string trimmed = name.substr(0, name.find_last_not_of(". ") + 1);
        // "..", "..." or ". ." climbs out of the folder.
        if (trimmed.empty() && std::count(name.begin(), name.end(), '.') > 1)
            return false;
        if (name != ".")
            resolved += (resolved.empty() ? "" : "\\") + trimmed;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The mod's own record must stay where the program reads it.
    return !platform::SameFileName(resolved, kInfoFileName) &&
           !platform::SameFileName(resolved, kInfoTempFileName);
}

void MoveSectionFiles(const std::string& SourcePrefix, const std::string& TargetPrefix,
                      const std::string& EndMarker)
{
    while (ReadNextLine() && CurrentLine != EndMarker)
        MoveEntry(SourcePrefix, TargetPrefix, CurrentLine);
}

void MoveStringFiles(const std::string& SourcePrefix, const std::string& TargetPrefix)
{
    // Made whatever the direction; on the way out RemoveGameFolders removes
    // it again when it is left empty.
    platform::ForceFolders(GamePath + kStringsFolder);
    // The end test comes before the read: a line break after the last entry
    // gives no extra, empty entry.
    while (!InfoFile.Eof()) {
        InfoFile.ReadLine(CurrentLine);
        MoveEntry(SourcePrefix, TargetPrefix, CurrentLine);
    }
}

void CopySoundFiles()
{
    WalkSoundSection(
        [](const std::string& entry) { CopyTextFile(entry, GamePath + kSoundFolder + entry); });
}

void DeleteSoundFiles()
{
    WalkSoundSection([](const std::string& entry) {
        // Without a backup the sound folder still holds the game's own list
        // under that name: deleting it would lose it for good.
        if (!IsUnsavedSoundList(entry))
            platform::DeleteOneFile(GamePath + kSoundFolder + entry);
    });
}

void MoveModFilesIn()
{
    const InfoFileRelease release;
    OpenInfoFile();
    CreateGameFolders();
    MoveSectionFiles("", GamePath + kBuildingsFolder, kTexturesMarker);
    MoveSectionFiles("", GamePath + kTexturesFolder, kUnitsMarker);
    MoveSectionFiles("", GamePath + kUnitsFolder, kModelMarker);
    MoveSectionFiles("", GamePath + kModelFolder, kSoundMarker);
    CopySoundFiles();
    MoveStringFiles("", GamePath + kStringsFolder);
    InfoFile.Close();
}

void MoveModFilesOut()
{
    const InfoFileRelease release;
    OpenInfoFile();
    MoveSectionFiles(GamePath + kBuildingsFolder, "", kTexturesMarker);
    MoveSectionFiles(GamePath + kTexturesFolder, "", kUnitsMarker);
    MoveSectionFiles(GamePath + kUnitsFolder, "", kModelMarker);
    MoveSectionFiles(GamePath + kModelFolder, "", kSoundMarker);
    DeleteSoundFiles();
    MoveStringFiles(GamePath + kStringsFolder, "");
    RemoveGameFolders();
    InfoFile.Close();
}

void CreateGameFolders()
{
    for (const char* folder :
         {kBuildingsFolder, kTexturesFolder, kUnitsFolder, kModelFolder, kStringsFolder})
        platform::ForceFolders(GamePath + folder);
}

void RemoveGameFolders()
{
    // The three folders under "3ddata" go before "3ddata" itself, which then
    // goes only when it holds nothing else.
    for (const char* folder :
         {"data\\3ddata\\buildings", "data\\3ddata\\textures", "data\\3ddata\\units",
          "data\\3ddata\\", "data\\model\\", "data\\strings\\"})
        platform::RemoveFolder(GamePath + folder);
}

} // namespace ks
