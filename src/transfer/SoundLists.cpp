#include "transfer/SoundLists.h"

#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"
#include "platform/FileSystem.h"
#include "transfer/SharedState.h"
#include "transfer/Transfer.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

namespace ks {
namespace {

struct SoundList {
    const char* gameCopy;     // read when saving
    const char* restoredCopy; // written when putting back
    const char* savedName;    // in the backup folder
};

// The backup reads the game's Ordos list as "ORDOSSFX.txt" and the restore
// writes it as "OrdosSFX.txt"; names match without regard to case, so both
// name the same file, and an existing file keeps its own spelling.
constexpr SoundList kSoundLists[] = {
    {"data\\sfx\\AtreidesSFX.txt", "data\\sfx\\AtreidesSFX.txt", "AtreidesSFX.txt"},
    {"data\\sfx\\GeneralSFX.txt", "data\\sfx\\GeneralSFX.txt", "GeneralSFX.txt"},
    {"data\\sfx\\HarkonnenSFX.txt", "data\\sfx\\HarkonnenSFX.txt", "HarkonnenSFX.txt"},
    {"data\\sfx\\ORDOSSFX.txt", "data\\sfx\\OrdosSFX.txt", "OrdosSFX.txt"},
};

// One game file that a backup saves and a restore puts back.
struct SavedFile {
    std::string game;     // the game's file, read or moved when saving
    std::string restored; // the same file, as the restore writes it
    std::string name;     // its name inside the backup folder
    std::string entry;    // the sound entry that replaces it; empty for a list the mod leaves alone
    bool isList;          // saved and put back as a text copy; saved whether replaced or not
};

std::vector<SavedFile> SavedFiles()
{
    const std::vector<std::string> entries = ListedSoundFiles();
    std::vector<SavedFile> files;
    for (const SoundList& list : kSoundLists) {
        SavedFile file{GamePath + list.gameCopy, GamePath + list.restoredCopy, list.savedName, "",
                       true};
        for (const std::string& entry : entries)
            if (IsSoundList(entry) && platform::SameFileName(ResolvedEntry(entry), list.savedName))
                file.entry = entry;
        files.push_back(std::move(file));
    }
    for (const std::string& entry : entries) {
        // A name too long for Windows names no file of the mod's, so it
        // never replaces one of the game's.
        if (IsSoundList(entry) || !platform::FitsPathLimit(entry))
            continue;
        const std::string game = GamePath + kSoundFolder + entry;
        files.push_back({game, game, ResolvedEntry(entry), entry, false});
    }
    return files;
}

std::string InFolder(const char* folder, const std::string& name)
{
    return GamePath + folder + "\\" + name;
}

std::string ParentOf(const std::string& path)
{
    return path.substr(0, path.find_last_of('\\'));
}

// Whether the mod has the file `entry` names, decided by opening it: the
// sound copy will replace the game's file exactly then.
bool ModFileThere(const std::string& entry)
{
    if (!platform::FitsPathLimit(entry))
        return false;
    TextFile modFile;
    return modFile.ResetIfExists(entry);
}

void RequireFolder(const std::string& folder)
{
    if (!platform::ForceFolders(folder))
        RaiseInOutError(kErrorPathNotFound, folder);
}

// Saves one game file into `folder`, unless a saved copy is there already.
// `resuming`: the backup folder is complete and the mod's copies may be in
// the game from an activation that was interrupted; they are not the game's.
void Save(const SavedFile& file, const char* folder, bool resuming)
{
    if (!file.isList && !ModFileThere(file.entry))
        return; // nothing will replace the game's file
    if (resuming && !file.entry.empty() && SameAsTextCopy(file.entry, file.game))
        return;
    const std::string saved = InFolder(folder, file.name);
    RequireFolder(ParentOf(saved));
    if (file.isList) {
        platform::TemporaryFile partial(InFolder(folder, kPartialName));
        if (!CopyTextFileToDisk(file.game, partial.Path())) {
            partial.Keep(); // never made: the game has no such list
            return;
        }
        const ErrorCode moved = platform::MoveOneFile(partial.Path(), saved);
        if (moved == kErrorAlreadyExists)
            return;
        if (moved != kErrorSuccess)
            RaiseInOutError(moved, saved);
        partial.Keep();
        return;
    }
    const ErrorCode moved = platform::MoveOneFile(file.game, saved);
    if (moved == kErrorSuccess || moved == kErrorFileNotFound || moved == kErrorPathNotFound)
        return; // saved, or the game has no such file
    // The game's file and a saved one both there: the saved one is kept, and
    // the game's may be replaced only when it holds nothing else.
    if (moved == kErrorAlreadyExists && SameBytes(file.game, saved))
        return;
    RaiseInOutError(moved, file.game);
}

// Removes the folders between `path` and `root` that are left empty.
void RemoveEmptyFolders(const std::string& path, const std::string& root)
{
    for (std::string folder = ParentOf(path); folder.size() > root.size();
         folder = ParentOf(folder))
        platform::RemoveFolder(folder);
}

// Puts back what "data\backup of sfx.tmp" holds of the game's and removes it.
void EmptyUnfinishedBackup()
{
    const std::string folder = GamePath + kUnfinishedBackupFolder;
    platform::DeleteOneFile(InFolder(kUnfinishedBackupFolder, kPartialName));
    for (const SavedFile& file : SavedFiles()) {
        const std::string saved = InFolder(kUnfinishedBackupFolder, file.name);
        // A file the interrupted backup had moved goes back; a copy of a file
        // the game still has is a spare once it is known to be a copy of it.
        const ErrorCode moved = platform::MoveOneFile(saved, file.restored);
        if (moved == kErrorAlreadyExists) {
            const bool spare = file.isList ? SameAsTextCopy(file.restored, saved)
                                           : SameBytes(saved, file.restored);
            if (spare)
                platform::DeleteOneFile(saved);
        } else if (moved != kErrorSuccess && !MeansNotThere(moved, saved)) {
            RaiseInOutError(moved, saved);
        }
        RemoveEmptyFolders(saved, folder);
    }
    platform::RemoveFolder(folder);
}

} // namespace

bool IsSoundList(const std::string& entry)
{
    const std::string name = ResolvedEntry(entry);
    return std::any_of(std::begin(kSoundLists), std::end(kSoundLists), [&](const SoundList& list) {
        return platform::SameFileName(name, list.savedName);
    });
}

std::vector<std::string> SoundListFiles()
{
    std::vector<std::string> files;
    for (const SoundList& list : kSoundLists)
        files.push_back(GamePath + list.restoredCopy);
    return files;
}

std::string SavedCopyOf(const std::string& entry)
{
    return InFolder(kBackupFolder, ResolvedEntry(entry));
}

bool BackupRecordExists()
{
    return platform::FolderExists(GamePath + kBackupFolder);
}

bool ActivationNotUndone()
{
    return BackupRecordExists() || platform::FolderExists(GamePath + kUnfinishedBackupFolder);
}

void BackupSoundLists()
{
    FinishUnfinishedBackup();
    // An activation that was interrupted after its backup was complete goes
    // on with that backup: it holds the game's files, which are not all in
    // the game any more.
    const bool resuming = BackupRecordExists();
    const char* folder = resuming ? kBackupFolder : kUnfinishedBackupFolder;
    RequireFolder(GamePath + folder);
    for (const SavedFile& file : SavedFiles())
        Save(file, folder, resuming);
    if (resuming)
        return;
    const ErrorCode completed =
        platform::MoveOneFile(GamePath + kUnfinishedBackupFolder, GamePath + kBackupFolder);
    if (completed != kErrorSuccess)
        RaiseInOutError(completed, GamePath + kBackupFolder);
}

void RestoreSoundLists()
{
    // Each saved copy is looked for by opening it: a check of the folder
    // beforehand that failed for another reason would leave the game's files
    // where the backup's removal would take them.
    for (const SavedFile& file : SavedFiles()) {
        const std::string saved = InFolder(kBackupFolder, file.name);
        // Put in place in one step, over the mod's copy where there is one:
        // the game never has half a file, nor none while the copy is made.
        if (!SameBytes(saved, file.restored))
            CopyIntoPlace(saved, file.restored, GamePath + kSoundFolder + kPartialName,
                          file.isList ? CopyAs::Text : CopyAs::Bytes);
    }
}

void FinishUnfinishedBackup()
{
    if (platform::FolderExists(GamePath + kUnfinishedBackupFolder))
        EmptyUnfinishedBackup();
}

void RemoveSoundBackup()
{
    // Renamed first, so that a backup folder is never a partial record; what
    // is left of it then is finished by whichever command comes next.
    try {
        if (platform::MoveOneFile(GamePath + kBackupFolder, GamePath + kUnfinishedBackupFolder) ==
            kErrorSuccess)
            EmptyUnfinishedBackup();
    } catch (const std::exception&) {
    }
}

std::vector<BackupPath> BackupPaths()
{
    std::vector<BackupPath> paths = {{GamePath + kSoundFolder + kPartialName, false}};
    for (const char* folder : {kBackupFolder, kUnfinishedBackupFolder}) {
        paths.push_back({GamePath + folder, true});
        paths.push_back({InFolder(folder, kPartialName), false});
    }
    for (const SavedFile& file : SavedFiles()) {
        for (const char* folder : {kBackupFolder, kUnfinishedBackupFolder}) {
            const std::string saved = InFolder(folder, file.name);
            if (ParentOf(saved) != GamePath + folder)
                paths.push_back({ParentOf(saved), true});
            paths.push_back({saved, false});
        }
        paths.push_back({file.restored, false});
    }
    return paths;
}

} // namespace ks
