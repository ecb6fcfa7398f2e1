#include "transfer/Checks.h"

#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/ModInfo.h"
#include "transfer/DataFolders.h"
#include "transfer/Entries.h"
#include "transfer/FolderStamps.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/WithoutBackup.h"

namespace ks {
namespace {

// The error box names the file and says what to do about the cause.
[[noreturn]] void Refuse(fs::ErrorCode error, const std::string& path, const char* button)
{
    fs::EInOutError refusal(error);
    refusal.SetFileName(path);
    refusal.AddNote(std::string("Nothing was changed: press ") + button +
                    " again once that is done.");
    throw refusal;
}

// The file at `path`, if there is one, can be replaced or deleted now.
void RequireChangeable(const std::string& path, const char* button)
{
    const fs::ErrorCode error = fs::CheckCanChange(path);
    if (error != fs::kErrorSuccess && !MeansNotThere(error, path))
        Refuse(error, path, button);
}

// The same, with what one listing of its folder tells.
void RequireChangeable(const std::string& path, const char* button, FolderStamps& listings)
{
    const fs::ErrorCode error = listings.CheckCanChange(path);
    if (error != fs::kErrorSuccess && !MeansNotThere(error, path))
        Refuse(error, path, button);
}

// The same for a file that is only moved: a read-only file may be moved.
void RequireMovable(const std::string& path, const char* button)
{
    if (!fs::IsReadOnly(path))
        RequireChangeable(path, button);
}

// The file at `path`, if there is one, can be read now (a program that holds
// it may let no one read it).
void RequireReadable(const std::string& path, const char* button)
{
    fs::File file;
    const fs::ErrorCode error = fs::File::OpenRead(path, file);
    if (error != fs::kErrorSuccess && !MeansNotThere(error, path))
        Refuse(error, path, button);
}

void RequireFits(const std::string& path, const char* button)
{
    if (!fs::FitsPathLimit(path))
        Refuse(fs::kErrorFilenameTooLong, path, button);
}

// "KSinfo.dat" is rewritten through a temporary copy beside it, which must
// be possible too.
void RequireInfoFileRewritable(const char* button)
{
    const fs::ErrorCode error = fs::CheckCanChange(kInfoFileName);
    if (error != fs::kErrorSuccess)
        Refuse(error, kInfoFileName, button);
    fs::File probe;
    const fs::ErrorCode made = fs::File::OpenWrite(kInfoTempFileName, probe);
    if (made != fs::kErrorSuccess)
        Refuse(made, kInfoTempFileName, button);
    probe = fs::File();
    fs::BestEffort(fs::DeleteOneFile(kInfoTempFileName));
}

// A backup an older version made holds no record: what "KSinfo.dat" lists
// goes.
void CheckListedFilesCanGo(const ListedFiles& listed, const char* button)
{
    EachListedFile(listed, [&](const ListedFile& file) {
        if (file.IsSound())
            RequireChangeable(file.inGame, button);
        else
            RequireMovable(file.inGame, button);
        return true;
    });
}

} // namespace

bool RefusedForWantOfRights(const fs::EInOutError& error)
{
    const std::string& path = error.FileName();
    return error.Code() == fs::kErrorAccessDenied && !GamePath.empty() &&
           path.compare(0, GamePath.size(), GamePath) == 0 && !fs::IsReadOnly(path) &&
           !fs::FolderExists(path);
}

void CheckBeforeActivating(const ListedFiles& listed, FolderStamps& modFiles)
{
    constexpr const char* button = "Activate";
    RequireInfoFileRewritable(button);
    // modFiles: what one listing of each of the mod's folders tells of its
    // files.
    for (std::size_t section = 0; section < listed.size(); ++section) {
        bool receives = false;
        for (const std::string& entry : listed[section]) {
            // A name too long for Windows names no file of the mod's: its
            // move fails, its sound copy is passed over.
            if (!NamesAFile(entry) || !modFiles.FitsPathLimit(entry))
                continue;
            // A folder that receives files must be one Windows can make.
            if (!receives)
                RequireFits(GamePath + kSectionFolders[section], button);
            receives = true;
            const std::string target = GamePath + kSectionFolders[section] + entry;
            RequireFits(target, button);
            if (section != kSoundSection)
                continue;
            // The mod's copy replaces the game's file (after it is saved).
            if (fs::FileExists(entry))
                RequireChangeable(target, button);
        }
    }
    // The backup reads the game's sound lists.
    for (const std::string& list : SoundListFiles())
        RequireReadable(list, button);
    // Deactivate needs them too: a backup that could not be put back would
    // be worse than none.
    for (const BackupPath& path : BackupPaths(ListedSoundFiles(listed)))
        RequireFits(path.path, button);
    // Each file of the mod leaves the mod folder, or is read for its copy:
    // one another program holds (an editor, an antivirus scan) would stay
    // behind while the mod is recorded as active.
    for (std::size_t section = 0; section < listed.size(); ++section)
        for (const std::string& entry : listed[section])
            if (NamesAFile(entry) && modFiles.FitsPathLimit(entry)) {
                if (section == kSoundSection) {
                    RequireReadable(entry, button);
                } else if (const fs::FolderEntry* file = modFiles.Listed(entry)) {
                    // A read-only file may be moved.
                    if (!file->readOnly)
                        RequireChangeable(entry, button, modFiles);
                } else {
                    RequireMovable(entry, button);
                }
            }
}

void CheckBeforeTakingOut(const ModFilesInGame& found)
{
    constexpr const char* button = "Deactivate";
    RequireInfoFileRewritable(button);
    for (const std::string& path : found.same)
        RequireChangeable(path, button);
    for (const auto& lone : found.onlyInGame)
        RequireMovable(lone.inGame, button);
}

void CheckBeforeDeactivating(const std::optional<Record>& record, const ListedFiles& listed,
                             FolderStamps& listings, const char* button)
{
    RequireInfoFileRewritable(button);
    if (record) {
        // What the record holds is what goes, back into the mod folder or
        // away; one listing of each folder tells what it can of them.
        for (const RecordedFile& file : *record) {
            if (!listings.FitsPathLimit(file.entry))
                Refuse(fs::kErrorFilenameTooLong, file.entry, button);
            const std::string inGame = GamePath + file.InGame();
            const fs::ErrorCode error = listings.CheckCanChange(inGame);
            if (error == fs::kErrorSuccess || MeansNotThere(error, inGame))
                continue;
            // A read-only file may be moved back; it is deleted where the
            // mod folder has a file of its name again.
            if (error == fs::kErrorAccessDenied && file.how == RecordedFile::How::Moved &&
                fs::IsReadOnly(inGame) && !fs::FileExists(file.entry))
                continue;
            Refuse(error, inGame, button);
        }
    } else {
        CheckListedFilesCanGo(listed, button);
    }
    // The game files the restore will write over; a list the mod never
    // replaced is not one of them, and the running game may hold it.
    for (const std::string& file : GameFilesRestoreWrites(record))
        RequireChangeable(file, button);
}

} // namespace ks
