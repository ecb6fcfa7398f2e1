#include "transfer/SoundLists.h"

#include "modinfo/TextFile.h"
#include "platform/FileSystem.h"
#include "transfer/SharedState.h"
#include "transfer/Transfer.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

namespace ks {
namespace {

struct SoundList {
    const char* gameCopy;
    const char* savedCopy;
};

// Backup reads the game's Ordos list as "ORDOSSFX.txt" and restore writes it
// as "OrdosSFX.txt"; names match without regard to case, so both name the
// same file, and an existing file keeps its own spelling.
constexpr SoundList kBackupRows[] = {
    {"data\\sfx\\AtreidesSFX.txt", "data\\backup of sfx\\AtreidesSFX.txt"},
    {"data\\sfx\\GeneralSFX.txt", "data\\backup of sfx\\GeneralSFX.txt"},
    {"data\\sfx\\HarkonnenSFX.txt", "data\\backup of sfx\\HarkonnenSFX.txt"},
    {"data\\sfx\\ORDOSSFX.txt", "data\\backup of sfx\\OrdosSFX.txt"},
};

struct RestoreRow {
    const char* from;
    const char* to;
    const char* deleted;
};

constexpr RestoreRow kRestoreRows[] = {
    {"data\\backup of sfx\\AtreidesSFX.txt", "data\\sfx\\AtreidesSFX.txt",
     "data\\backup of sfx\\AtreidesSFX.txt"},
    {"data\\backup of sfx\\GeneralSFX.txt", "data\\sfx\\GeneralSFX.txt",
     "data\\backup of sfx\\GeneralSFX.txt"},
    {"data\\backup of sfx\\HarkonnenSFX.txt", "data\\sfx\\HarkonnenSFX.txt",
     "data\\backup of sfx\\HarkonnenSFX.txt"},
    {"data\\backup of sfx\\ORDOSSFX.txt", "data\\sfx\\OrdosSFX.txt",
     "data\\backup of sfx\\OrdosSFX.txt"},
};

// The four lists by name, letter case aside.
constexpr const char* kSoundListNames[] = {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt",
                                           "OrdosSFX.txt"};

constexpr const char* kBackupFolder = "data\\backup of sfx";

} // namespace

void BackupSoundLists()
{
    platform::ForceFolders(GamePath + kBackupFolder);
    for (const SoundList& row : kBackupRows) {
        // A saved copy is made under a temporary name and then moved to its
        // own, so that it is whole or not there at all. The move never
        // replaces a saved copy that is already there: that one holds the
        // game's own list from an activation not yet undone, while the list
        // in the sound folder may now be the mod's.
        // A temporary copy left by an interrupted backup is no saved list: it
        // is written over, or removed on the way out.
        const platform::TemporaryFile partial(GamePath + row.savedCopy + ".new");
        if (!CopyTextFile(GamePath + row.gameCopy, partial.Path()))
            continue; // the game has no such list
        const ErrorCode moved = platform::MoveOneFile(partial.Path(), GamePath + row.savedCopy);
        // Anything but a saved copy already there leaves the list unsaved,
        // and activation must not go on to replace it.
        if (moved != kErrorSuccess && moved != kErrorAlreadyExists)
            RaiseInOutError(moved, GamePath + row.savedCopy);
    }
}

void RestoreSoundLists()
{
    // A failed copy ends the restore here, before any saved copy is deleted:
    // the saved copies stay whenever one of them did not go back.
    for (const RestoreRow& row : kRestoreRows)
        CopyTextFile(GamePath + row.from, GamePath + row.to);
    // Tidying up is best effort: a saved copy or folder that cannot go stays.
    try {
        for (const RestoreRow& row : kRestoreRows)
            platform::DeleteOneFile(GamePath + row.deleted);
        platform::RemoveFolder(GamePath + "data\\backup of sfx\\");
    } catch (const std::exception&) {
    }
}

bool IsUnsavedSoundList(const std::string& entry)
{
    const std::string name = ResolvedEntry(entry);
    const bool isSoundList =
        std::any_of(std::begin(kSoundListNames), std::end(kSoundListNames),
                    [&](const char* listName) { return platform::SameFileName(name, listName); });
    return isSoundList && !platform::FolderExists(GamePath + kBackupFolder);
}

} // namespace ks
