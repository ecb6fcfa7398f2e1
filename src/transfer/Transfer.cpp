#include "transfer/Transfer.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/ModInfo.h"
#include "modinfo/TextEncoding.h"
#include "transfer/Backup.h"
#include "transfer/Checks.h"
#include "transfer/FolderStamps.h"
#include "transfer/Outcome.h"
#include "transfer/SharedState.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace ks {
namespace {

// The state line, the game folder line and the free line: the transfers use
// GamePath as resolved at start-up, not what the file says now.
constexpr int kHeaderLines = 3;

void AddErrorEntry(const std::string& entry, const std::string& why = "File not found!")
{
    ErrorText += "Could not move: \"";
    ErrorText += entry;
    ErrorText += "\". " + (HoldsNoAnsiForm(entry) ? kNoAnsiFormReason : why) + "\n\r";
}

// Why the move of `source` failed with `error`, in the player's words. A file
// that is there is never said to be missing.
std::string WhyNotMoved(const std::string& source, const std::string& target, fs::ErrorCode error)
{
    if (!fs::FileExists(source))
        return "File not found!";
    if (error == fs::kErrorAlreadyExists)
        return "A file of that name is already where it goes!";
    // A listed name with a folder in it ("maps\\x.bld") that is not there.
    if (error == fs::kErrorPathNotFound && !fs::FolderOf(target).empty() &&
        !fs::FolderExists(fs::FolderOf(target)))
        return "There is no folder \"" + fs::FolderOf(target) +
               "\" for it to go into: the game has no such folder.";
    const std::string next = fs::NextStep(error);
    return fs::InOutErrorMessage(error) + "!" + (next.empty() ? "" : " " + next);
}

// A sound file deactivation leaves in the game, with the reason.
void AddLeftEntry(const std::string& path, const std::string& why)
{
    ErrorText += "Left in the game: \"" + path + "\": " + why + "\n\r";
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

// A file of the program's that could not leave the game yet (`couldNot`:
// what failed, with `error`): it is listed, and the mod stays active until it
// has gone.
void StillInGame(const std::string& path, const std::string& couldNot, fs::ErrorCode error)
{
    AddLeftEntry(path, "it could not be " + couldNot + " (" + fs::InOutErrorMessage(error) + "). " +
                           fs::NextStep(error));
    ++Outcome().filesStillToUndo;
}

// Takes the program's file `path` out of the game.
void DeleteFromGame(const std::string& path)
{
    const fs::ErrorCode deleted = fs::DeleteOneFile(path);
    if (deleted != fs::kErrorSuccess && deleted != fs::kErrorFileNotFound)
        StillInGame(path, "removed", deleted);
}

// The mod folder's listing while MoveModFilesIn walks it: it tells which
// listed names are folders without a look-up for each.
FolderStamps* modFolderListing = nullptr;

// An empty entry names no file, so its move fails like that of a missing one;
// deciding that here keeps a game-side folder (prefix + "") out of the move.
void MoveEntry(const std::string& sourcePrefix, const std::string& targetPrefix,
               const std::string& entry)
{
    if (!NamesAFile(entry)) {
        AddErrorEntry(entry);
        return;
    }
    const std::string source = sourcePrefix + entry;
    const std::string target = targetPrefix + entry;
    // A move would take a whole folder into the game, where nothing records
    // what it held.
    if (sourcePrefix.empty() &&
        (modFolderListing != nullptr ? modFolderListing->FolderExists(source)
                                     : fs::FolderExists(source))) {
        AddErrorEntry(entry, "It is a folder: only files can be listed!");
        return;
    }
    const fs::ErrorCode moved = fs::MoveOneFile(source, target);
    if (moved == fs::kErrorSuccess)
        return;
    if (Outcome().sumUpFilesInPlace && !fs::FileExists(source) && fs::FileExists(target)) {
        ++Outcome().filesInPlace;
        return;
    }
    // Taking out what an older version put in (it kept no record): where the
    // mod folder has the file again (the mod was unpacked anew), the game's
    // copy with the same bytes is the mod's, and it goes.
    if (targetPrefix.empty() && moved == fs::kErrorAlreadyExists && fs::FileExists(source)) {
        if (SameBytes(source, target))
            DeleteFromGame(source);
        else
            AddLeftEntry(source, "the mod folder has another file of that name, so this one may "
                                 "be the game's own or an earlier version of the mod's. It stays: "
                                 "delete it yourself if it is the mod's.");
        return;
    }
    AddErrorEntry(entry, WhyNotMoved(source, target, moved));
    // A file of the mod's that could not leave the game (a full disk on the
    // way back): the mod stays active until it has.
    if (targetPrefix.empty() && fs::FileExists(source))
        ++Outcome().filesStillToUndo;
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

// The names of a path, split at "\" and "/".
std::vector<std::string> NamesOf(const std::string& path)
{
    std::vector<std::string> names(1);
    for (char c : path) {
        if (fs::IsDelimiter(c))
            names.emplace_back();
        else
            names.back() += c;
    }
    return names;
}

std::string WithoutTrailingDotsAndBlanks(const std::string& name)
{
    return name.substr(0, name.find_last_not_of(". ") + 1);
}

// Windows' reserved device names, which stand for a device whatever their
// extension ("con.txt") and wherever they stand in a path.
bool IsDeviceName(const std::string& name)
{
    std::string base = name.substr(0, name.find('.'));
    base.erase(base.find_last_not_of(' ') + 1);
    base = fs::Folded(base);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// A move onto another drive copies under a temporary name first: a kill in
// the middle leaves that partial copy, beside the file it was to become.
void RemovePartialCopies(const Record& record)
{
    std::vector<std::string> folders;
    for (const RecordedFile& file : record)
        for (const std::string& folder :
             {fs::FolderOf(GamePath + file.inGame), fs::FolderOf(file.entry)})
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
    for (const std::string& folder : folders)
        if (fs::FileExists(folder + kPartialName))
            DeleteOwnFile(folder + kPartialName);
}

void OpenInfoFile()
{
    InfoFile.ResetDecoded(kInfoFileName);
    for (int i = 0; i < kHeaderLines; ++i)
        InfoFile.ReadLine(CurrentLine);
}

} // namespace

ListedFiles ReadListedFiles()
{
    ListedFiles listed;
    TextFile info;
    if (!info.ResetDecodedIfExists(kInfoFileName))
        return listed;
    std::string line;
    for (int i = 0; i < kHeaderLines; ++i)
        info.ReadLine(line);
    // The same rules as the walks: the end test before each read, and a
    // section ends at its own marker only.
    const auto next = [&] {
        if (info.Eof())
            return false;
        info.ReadLine(line);
        return true;
    };
    for (std::size_t section = 0; section + 1 < listed.size(); ++section)
        while (next() && line != kSectionMarkers[section])
            listed[section].push_back(line);
    while (next())
        listed.back().push_back(line);
    info.Close();
    return listed;
}

std::vector<std::string> ListedSoundFiles()
{
    return ListedSoundFiles(ReadListedFiles());
}

std::vector<std::string> ListedSoundFiles(const ListedFiles& listed)
{
    std::vector<std::string> entries;
    for (const std::string& entry : listed[kSoundSection])
        if (NamesAFile(entry))
            entries.push_back(entry);
    return entries;
}

bool CopyIntoPlace(const std::string& source, const std::string& target,
                   const std::string& partialPath, CopyAs how)
{
    fs::TemporaryFile partial(partialPath);
    const bool copied = how == CopyAs::Text ? CopyTextFileToDisk(source, partial.Path())
                                            : CopyBytesToDisk(source, partial.Path());
    if (!copied) {
        partial.Keep(); // never made
        return false;
    }
    const fs::ErrorCode replaced = fs::ReplaceOneFile(partial.Path(), target);
    if (replaced != fs::kErrorSuccess)
        fs::RaiseInOutError(replaced, target);
    partial.Keep();
    return true;
}

std::string ResolvedEntry(const std::string& entry)
{
    std::string resolved;
    for (const std::string& name : NamesOf(entry))
        if (name != "." && !name.empty())
            resolved += (resolved.empty() ? "" : "\\") + WithoutTrailingDotsAndBlanks(name);
    return resolved;
}

bool NamesAFile(const std::string& entry)
{
    return !entry.empty() && IsSafeEntry(entry);
}

bool IsSafeEntry(const std::string& entry)
{
    // A ":" is a drive ("C:x") or an alternate data stream ("x:stream"); a
    // NUL byte would cut the path short.
    if (entry.find_first_of(std::string(":\0", 2)) != std::string::npos)
        return false;
    // Windows allows no control character in a name.
    if (std::any_of(entry.begin(), entry.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return false;
    if (!entry.empty() && fs::IsDelimiter(entry.front()))
        return false;
    for (const std::string& name : NamesOf(entry)) {
        // "..", "..." or ". ." climbs out of the folder.
        if (WithoutTrailingDotsAndBlanks(name).empty() &&
            std::count(name.begin(), name.end(), '.') > 1)
            return false;
        // Opening "COM1" would wait for a serial port.
        if (IsDeviceName(name))
            return false;
    }
    // The mod's own record must stay where the program reads it.
    const std::string resolved = ResolvedEntry(entry);
    return !fs::SameFileName(resolved, kInfoFileName) &&
           !fs::SameFileName(resolved, kInfoTempFileName) &&
           !fs::SameFileName(resolved, kPartialName) && !fs::SameFileName(resolved, kRecordName);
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
    fs::BestEffort(MakeGameFolder(GamePath + kStringsFolder));
    // The end test comes before the read: a line break after the last entry
    // gives no extra, empty entry.
    while (!InfoFile.Eof()) {
        InfoFile.ReadLine(CurrentLine);
        MoveEntry(SourcePrefix, TargetPrefix, CurrentLine);
    }
}

void CopySoundFiles()
{
    WalkSoundSection([](const std::string& entry) {
        // A name too long for Windows names no file of the mod's: it counts
        // as missing, like any sound file the mod does not have.
        if (fs::FitsPathLimit(entry))
            CopyIntoPlace(entry, GamePath + kSoundFolder + entry,
                          GamePath + kSoundFolder + kPartialName, CopyAs::Text);
    });
}

void DeleteSoundFiles()
{
    // Which of the game's files the mod's copies replaced is known only from
    // the backup record.
    const auto saved = SavedCopies();
    // A partial copy that an interrupted command left.
    const std::string partial = GamePath + kSoundFolder + kPartialName;
    if (fs::FileExists(partial))
        fs::BestEffort(fs::DeleteOneFile(partial));
    WalkSoundSection([&](const std::string& entry) {
        const std::string target = GamePath + kSoundFolder + entry;
        // Only the mod's own copy is ever taken out: a file with other bytes is
        // the game's (put back already, or never replaced), or someone
        // changed it since, and it stays.
        if (!SameAsTextCopy(entry, target))
            return;
        if (!saved) {
            AddLeftEntry(target, "the backup of the game's files (\"" + GamePath + kBackupFolder +
                                     "\") is missing, so this may be the game's own file.");
            return;
        }
        if (!fs::FitsPathLimit(SavedCopyOf(entry))) {
            AddLeftEntry(target,
                         "its backup path \"" + SavedCopyOf(entry) + "\" is too long for Windows.");
            return;
        }
        // The game's own file is put back over the copy by RestoreSoundLists.
        const std::string name = ResolvedEntry(entry);
        if (std::any_of(saved->begin(), saved->end(), [&](const std::string& savedName) {
                return fs::SameFileName(savedName, name);
            }))
            return;
        DeleteFromGame(target);
    });
}

void MoveModFilesIn()
{
    const InfoFileRelease release;
    OpenInfoFile();
    CreateGameFolders();
    // Listed once the game's folders are made (GamePath may lie in the mod
    // folder); the walk makes or removes no folder there.
    FolderStamps modFolder;
    modFolderListing = &modFolder;
    const std::unique_ptr<FolderStamps*, void (*)(FolderStamps**)> done(
        &modFolderListing, [](FolderStamps** listing) { *listing = nullptr; });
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

void DeleteModFileFromGame(const std::string& path)
{
    DeleteFromGame(path);
}

void MoveModFileBack(const std::string& path, const std::string& entry)
{
    // The mod folder may have been unpacked afresh without the sub-folder.
    if (const std::string folder = fs::FolderOf(entry); !folder.empty())
        fs::BestEffort(fs::ForceFolders(folder));
    const fs::ErrorCode moved = fs::MoveOneFile(path, entry);
    if (moved == fs::kErrorSuccess)
        return;
    if (moved == fs::kErrorAlreadyExists) {
        DeleteFromGame(path);
        return;
    }
    StillInGame(path, "moved back into the mod folder", moved);
}

void MoveRecordedFilesOut(const Record& record)
{
    RemovePartialCopies(record);
    // Where the recorded files stand, from one listing of each game-side
    // folder; each file is forgotten once it has been acted on.
    FolderStamps inGame;
    for (const RecordedFile& file : record) {
        // A sound copy over one of the game's files is the restore's to
        // replace with the game's own, which the backup holds.
        if (file.how == RecordedFile::How::CopiedOver)
            continue;
        const bool moved = file.how == RecordedFile::How::Moved;
        const std::string path = GamePath + file.inGame;
        const InGame standing = StandingOf(file, &inGame);
        inGame.Forget(path);
        switch (standing) {
        case InGame::Absent:
            // Back in the mod folder already (an interrupted run took it out,
            // or its move in failed), or gone from the game behind the
            // program's back.
            if (moved && !fs::FileExists(file.entry))
                AddErrorEntry(file.entry);
            continue;
        case InGame::Changed:
            AddLeftEntry(path, "it was changed after the mod put it there (by you, another "
                               "program or a game update), so it stays. Delete it yourself if "
                               "you do not want it.");
            continue;
        case InGame::AsRecorded: break;
        }
        if (moved)
            MoveModFileBack(path, file.entry);
        else
            DeleteFromGame(path);
    }
    RemoveGameFolders();
}

fs::ErrorCode MakeGameFolder(const std::string& folder)
{
    const fs::ErrorCode made = fs::ForceFolders(folder);
    if (made == fs::kErrorCannotMake)
        throw fs::EInOutError(made);
    return made;
}

void CreateGameFolders()
{
    for (const char* folder :
         {kBuildingsFolder, kTexturesFolder, kUnitsFolder, kModelFolder, kStringsFolder})
        fs::BestEffort(MakeGameFolder(GamePath + folder));
}

void RemoveGameFolders()
{
    // The three folders under "3ddata" go before "3ddata" itself, which then
    // goes only when it holds nothing else.
    for (const char* folder : {kBuildingsFolder, kTexturesFolder, kUnitsFolder, k3dDataFolder,
                               kModelFolder, kStringsFolder})
        fs::BestEffort(fs::RemoveFolder(GamePath + folder));
}

} // namespace ks
