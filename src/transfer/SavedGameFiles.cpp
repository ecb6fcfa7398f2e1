#include "transfer/SavedGameFiles.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"
#include "transfer/DataFolders.h"
#include "transfer/Entries.h"
#include "transfer/GameFileStanding.h"
#include "transfer/Record.h"
#include "transfer/SharedState.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ks {
namespace {

// One of the game's sound lists, in the game's sound folder.
struct SoundList {
    const char* readAs; // the name the backup reads it by
    const char* name;   // the name the restore writes it by, and its saved copy's
};

// The backup reads the game's Ordos list as "ORDOSSFX.txt" and the restore
// writes it as "OrdosSFX.txt"; names match without regard to case, so both
// name the same file, and an existing file keeps its own spelling.
constexpr SoundList kSoundLists[] = {
    {"AtreidesSFX.txt", "AtreidesSFX.txt"},
    {"GeneralSFX.txt", "GeneralSFX.txt"},
    {"HarkonnenSFX.txt", "HarkonnenSFX.txt"},
    {"ORDOSSFX.txt", "OrdosSFX.txt"},
};

// One game file that a backup saves.
struct FileToSave {
    std::string game;  // the game's file, read or moved when saving
    std::string name;  // its name inside the backup folder
    std::string entry; // the sound entry that replaces it; empty for a list the mod leaves alone
    bool isList;       // saved as a text copy; saved whether replaced or not
};

// What the sound section's `entries` (ListedSoundFiles) say the backup must
// hold.
std::vector<FileToSave> FilesToSave(const std::vector<std::string>& entries)
{
    std::vector<FileToSave> files;
    for (const SoundList& list : kSoundLists) {
        FileToSave file{GamePath + kSoundFolder + list.readAs, list.name, "", true};
        for (const std::string& entry : entries)
            if (fs::SameFileName(ResolvedEntry(entry), list.name))
                file.entry = entry;
        files.push_back(std::move(file));
    }
    for (const std::string& entry : entries) {
        // A name too long for Windows names no file of the mod's, so it
        // never replaces one of the game's.
        if (IsSoundList(entry) || !fs::FitsPathLimit(entry))
            continue;
        files.push_back({GamePath + kSoundFolder + entry, ResolvedEntry(entry), entry, false});
    }
    return files;
}

std::string InFolder(const char* folder, const std::string& name)
{
    return fs::Joined(GamePath + folder, name);
}

// The game's file that the saved copy `name` stands for, as the restore
// writes it.
std::string GameFileOf(const std::string& name)
{
    for (const SoundList& list : kSoundLists)
        if (fs::SameFileName(name, list.name))
            return GamePath + kSoundFolder + list.name;
    return GamePath + kSoundFolder + name;
}

// Whether the mod has the file `entry` names, decided by opening it: the
// sound copy will replace the game's file exactly then.
bool ModFileThere(const std::string& entry)
{
    if (!fs::FitsPathLimit(entry))
        return false;
    TextFile modFile;
    return modFile.ResetIfExists(entry);
}

void RequireFolder(const std::string& folder)
{
    const fs::ErrorCode made = MakeGameFolder(folder);
    if (made != fs::kErrorSuccess)
        fs::RaiseInOutError(made == fs::kErrorAlreadyExists ? fs::kErrorPathNotFound : made,
                            folder);
}

// Saves one game file into `folder`, unless a saved copy is there already.
// `resuming`: the backup folder is complete and the mod's copies may be in
// the game from an activation that was interrupted; they are not the game's.
void Save(const FileToSave& file, const char* folder, bool resuming)
{
    if (!file.isList && !ModFileThere(file.entry))
        return; // nothing will replace the game's file
    if (resuming && !file.entry.empty() &&
        StandingOf(file.game, ModsTextCopy{file.entry}) == InGame::ModsCopy)
        return;
    const std::string saved = InFolder(folder, file.name);
    RequireFolder(fs::ParentFolderOf(saved));
    if (file.isList) {
        ClearPartialCopy(InFolder(folder, kPartialName));
        fs::TemporaryFile partial(InFolder(folder, kPartialName));
        if (!CopyTextFileToDisk(file.game, partial.Path())) {
            partial.Keep(); // never made: the game has no such list
            return;
        }
        // Saved as the game has it, its attributes and time with it.
        CarryAttributes(file.game, partial.Path());
        const fs::ErrorCode moved = fs::MoveOneFile(partial.Path(), saved, kPartialName);
        if (moved == fs::kErrorAlreadyExists)
            return;
        if (moved != fs::kErrorSuccess)
            fs::RaiseInOutError(moved, saved);
        partial.Keep();
        return;
    }
    const fs::ErrorCode moved = fs::MoveOneFile(file.game, saved, kPartialName);
    if (moved == fs::kErrorSuccess || moved == fs::kErrorFileNotFound ||
        moved == fs::kErrorPathNotFound)
        return; // saved, or the game has no such file
    // The game's file and a saved one both there: the saved one is kept, and
    // the game's may be replaced only when it holds nothing else.
    if (moved == fs::kErrorAlreadyExists &&
        StandingOf(file.game, SavedCopy{saved}) == InGame::GamesOwn)
        return;
    fs::RaiseInOutError(moved, file.game);
}

// Whether the game's file `game` is what the saved copy `saved` (named
// `name`) was taken from.
bool IsWhatWasSaved(const std::string& name, const std::string& saved, const std::string& game)
{
    return StandingOf(game, SavedCopy{saved, IsSoundList(name)}) == InGame::GamesOwn;
}

// The saved copies among the names in a backup folder: all of them but a
// partial copy and the record of what went into the game. Each stands for the game's file of its
// name, whatever KSinfo.dat says now (a mod updated while it was active may no longer name a file
// it replaced); a file someone else put there is taken for one too, which at worst puts it in the
// game's sound folder.
std::vector<std::string> SavedCopiesAmong(const std::vector<std::string>& names)
{
    std::vector<std::string> saved;
    for (const std::string& name : names)
        if (!fs::SameFileName(name, kPartialName) && !fs::SameFileName(name, kRecordName))
            saved.push_back(name);
    return saved;
}

// Removes the folders between `path` and `root` that are left empty.
void RemoveEmptyFolders(const std::string& path, const std::string& root)
{
    for (std::string folder = fs::ParentFolderOf(path); folder.size() > root.size();
         folder = fs::ParentFolderOf(folder))
        fs::BestEffort(fs::RemoveFolder(folder));
}

// Puts back what "data\backup of sfx.tmp" holds of the game's and removes it:
// a file the game does not have goes back, a copy of a file the game has is a
// spare. A copy the game has another version of stays, and so does the
// folder.
void EmptyUnfinishedBackup(const std::vector<std::string>& names)
{
    const std::string folder = GamePath + kUnfinishedBackupFolder;
    DeleteOwnFile(InFolder(kUnfinishedBackupFolder, kPartialName));
    DeleteOwnFile(InFolder(kUnfinishedBackupFolder, kRecordName));
    for (const std::string& name : SavedCopiesAmong(names)) {
        const std::string path = InFolder(kUnfinishedBackupFolder, name);
        const std::string game = GameFileOf(name);
        const fs::ErrorCode moved = fs::MoveOneFile(path, game, kPartialName);
        if (moved == fs::kErrorAlreadyExists) {
            if (IsWhatWasSaved(name, path, game))
                DeleteOwnFile(path);
        } else if (moved != fs::kErrorSuccess && !MeansNotThere(moved, path)) {
            fs::RaiseInOutError(moved, path);
        }
        RemoveEmptyFolders(path, folder);
    }
    fs::BestEffort(fs::RemoveFolder(folder));
}

// The mod's sound copy the record holds for the game's file `name`, if any.
const RecordedFile* RecordedCopyOf(const std::string& name, const Record& record)
{
    for (const RecordedFile& file : record)
        if (file.how != RecordedFile::How::Moved &&
            fs::SameFileName(ResolvedEntry(file.entry), name))
            return &file;
    return nullptr;
}

// Whether the game's file `game`, saved as `name`, is the mod's copy: the
// one the record says the program wrote, or, for a backup an older version
// made, a text copy of the mod's file of that name.
bool IsModsCopy(const std::string& name, const std::string& game,
                const std::optional<Record>& record)
{
    if (!record)
        return StandingOf(game, ModsTextCopy{name}) == InGame::ModsCopy;
    const RecordedFile* copy = RecordedCopyOf(name, *record);
    return copy != nullptr && StandingOf(*copy) == InGame::AsRecorded;
}

// Whether the game's file `game`, with the very bytes of its saved copy
// `name` and not its attributes or time, came after the one saved: a sound
// file's own was moved into the backup, so whatever has its place came
// later (the mod's copy may have its very bytes); a list stays in the game
// unless the mod replaced it.
bool CameAfterTheSavedOne(const std::string& name, const std::string& game,
                          const std::optional<Record>& record)
{
    if (!IsSoundList(name))
        return true;
    return record ? RecordedCopyOf(name, *record) != nullptr : IsModsCopy(name, game, record);
}

// What the restore does with the saved copy `name`: a file the copy was
// taken from is back; where the game has no such file, or the mod's copy, it
// is put back (so is one with the saved bytes, not their attributes and
// time, that came after the one saved); otherwise the game has another
// version of it.
enum class Restore { Back, PutBack, Other };
Restore RestoreOf(const std::string& name, const std::optional<Record>& record)
{
    const std::string path = InFolder(kBackupFolder, name);
    const std::string game = GameFileOf(name);
    if (IsWhatWasSaved(name, path, game)) {
        const FileMarks saved = MarksOf(path);
        return saved != MarksOf(game) && CameAfterTheSavedOne(name, game, record) ? Restore::PutBack
                                                                                  : Restore::Back;
    }
    if (!IsThere(game) || IsModsCopy(name, game, record))
        return Restore::PutBack;
    return Restore::Other;
}

} // namespace

std::vector<std::string> GameFilesRestoreWrites(const std::optional<Record>& record)
{
    std::vector<std::string> files;
    if (const auto inBackup = NamesInBackupFolder(kBackupFolder))
        for (const std::string& name : SavedCopiesAmong(*inBackup))
            if (RestoreOf(name, record) == Restore::PutBack)
                files.push_back(GameFileOf(name));
    return files;
}

bool IsSoundList(const std::string& entry)
{
    const std::string name = ResolvedEntry(entry);
    return std::any_of(std::begin(kSoundLists), std::end(kSoundLists),
                       [&](const SoundList& list) { return fs::SameFileName(name, list.name); });
}

std::vector<std::string> SoundListFiles()
{
    std::vector<std::string> files;
    for (const SoundList& list : kSoundLists)
        files.push_back(GamePath + kSoundFolder + list.name);
    return files;
}

std::string SavedCopyOf(const std::string& entry)
{
    return InFolder(kBackupFolder, ResolvedEntry(entry));
}

std::optional<std::vector<std::string>> SavedCopies()
{
    return NamesInBackupFolder(kBackupFolder);
}

void BackupSoundLists(const ListedFiles& listed, FolderStamps& listings)
{
    FinishUnfinishedBackup();
    // An activation that was interrupted after an older version of the
    // program had completed its backup goes on with that backup: it holds
    // the game's files, which are not all in the game any more.
    const bool resuming = BackupFolderExists();
    const char* folder = resuming ? kBackupFolder : kUnfinishedBackupFolder;
    RequireFolder(GamePath + folder);
    // Planned while the game still has the files the sound copies replace.
    const Record record = resuming ? Record() : PlanRecord(listed, listings);
    for (const FileToSave& file : FilesToSave(ListedSoundFiles(listed)))
        Save(file, folder, resuming);
    if (resuming)
        return;
    // What goes in is on the disk before the backup is complete, and so
    // before the first file of the mod goes in.
    WriteRecord(record, folder);
    const fs::ErrorCode completed =
        fs::MoveOneFile(GamePath + kUnfinishedBackupFolder, GamePath + kBackupFolder, kPartialName);
    if (completed != fs::kErrorSuccess)
        fs::RaiseInOutError(completed, GamePath + kBackupFolder);
}

void RestoreSoundLists(const std::optional<Record>& record, CommandOutcome& outcome)
{
    const auto inBackup = NamesInBackupFolder(kBackupFolder);
    if (!inBackup)
        return;
    for (const std::string& name : SavedCopiesAmong(*inBackup)) {
        const std::string path = InFolder(kBackupFolder, name);
        const std::string game = GameFileOf(name);
        switch (RestoreOf(name, record)) {
        case Restore::Back: continue;
        case Restore::PutBack:
            // In one step: the game never has half a file, nor none while
            // the copy is made.
            CopyIntoPlace(path, game, GamePath + kSoundFolder + kPartialName,
                          IsSoundList(name) ? CopyAs::Text : CopyAs::Bytes,
                          Carry::AttributesAndTime);
            continue;
        case Restore::Other: break;
        }
        // A list the mod never replaced is the game's own, whatever a game
        // update made of it: it stays as the game has it, and the copy saved
        // before the update is no longer the game's.
        if (record && RecordedCopyOf(name, *record) == nullptr) {
            DeleteOwnFile(path);
            continue;
        }
        // Neither the mod's copy nor the game's file: changed since the
        // activation. Which one to keep is the player's choice.
        ErrorText += "Left in the backup: \"" + path + "\": the game's \"" + game +
                     "\" was changed while the mod was active. Keep the version you want (delete "
                     "the other one), then press Deactivate again.\n\r";
        ++outcome.filesStillToUndo;
    }
}

void FinishUnfinishedBackup()
{
    const auto saved = NamesInBackupFolder(kUnfinishedBackupFolder);
    if (!saved)
        return;
    EmptyUnfinishedBackup(*saved);
    const auto leftFiles = NamesInBackupFolder(kUnfinishedBackupFolder);
    const std::vector<std::string> left =
        leftFiles ? SavedCopiesAmong(*leftFiles) : std::vector<std::string>();
    if (!left.empty()) {
        fs::EInOutError error(fs::kErrorAlreadyExists);
        error.SetFileName(InFolder(kUnfinishedBackupFolder, left.front()));
        error.AddNote("An interrupted run left this copy of a game file, and the game has another "
                      "version of it. Keep the one you want (move this one into the game's "
                      "\"data\\sfx\" folder, or delete it), then press the button again.");
        throw error;
    }
}

void EmptyBackupFolder()
{
    // The saved copies go only once the record no longer names what went
    // in: with it, a copy the mod put over a game file of the same bytes
    // would be taken out, and nothing would put the game's back.
    {
        ClearPartialCopy(InFolder(kBackupFolder, kPartialName));
        fs::TemporaryFile partial(InFolder(kBackupFolder, kPartialName));
        WriteRecordFile(Record(), partial.Path());
        const std::string record = InFolder(kBackupFolder, kRecordName);
        const fs::ErrorCode replaced = fs::ReplaceOneFile(partial.Path(), record);
        if (replaced != fs::kErrorSuccess)
            fs::RaiseInOutError(replaced, record);
        partial.Keep();
    }
    if (const auto inBackup = NamesInBackupFolder(kBackupFolder))
        for (const std::string& name : SavedCopiesAmong(*inBackup))
            DeleteOwnFile(InFolder(kBackupFolder, name));
}

bool RemoveSoundBackup()
{
    // Renamed first, so that a backup folder is never a partial record.
    const fs::ErrorCode renamed =
        fs::MoveOneFile(GamePath + kBackupFolder, GamePath + kUnfinishedBackupFolder, kPartialName);
    if (MeansNoFolder(renamed, GamePath + kBackupFolder))
        return true;
    if (renamed != fs::kErrorSuccess)
        return false;
    // Out of use now: what cannot be tidied away of it yet is finished by
    // whichever command comes next (FinishUnfinishedBackup).
    try {
        if (const auto saved = NamesInBackupFolder(kUnfinishedBackupFolder))
            EmptyUnfinishedBackup(*saved);
    } catch (const fs::EInOutError&) {
    }
    return true;
}

std::vector<BackupPath> BackupPaths(const std::vector<std::string>& soundEntries)
{
    std::vector<BackupPath> paths = {{GamePath + kSoundFolder + kPartialName, false}};
    for (const char* folder : {kBackupFolder, kUnfinishedBackupFolder}) {
        paths.push_back({GamePath + folder, true});
        paths.push_back({InFolder(folder, kPartialName), false});
        paths.push_back({InFolder(folder, kRecordName), false});
    }
    for (const FileToSave& file : FilesToSave(soundEntries)) {
        for (const char* folder : {kBackupFolder, kUnfinishedBackupFolder}) {
            const std::string saved = InFolder(folder, file.name);
            if (fs::ParentFolderOf(saved) != GamePath + folder)
                paths.push_back({fs::ParentFolderOf(saved), true});
            paths.push_back({saved, false});
        }
        paths.push_back({GameFileOf(file.name), false});
    }
    return paths;
}

} // namespace ks
