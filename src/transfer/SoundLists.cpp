#include "transfer/SoundLists.h"

#include "modinfo/TextFile.h"
#include "platform/FileSystem.h"
#include "transfer/SharedState.h"

#include <exception>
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

} // namespace

void BackupSoundLists()
{
    platform::ForceFolders(GamePath + "data\\backup of sfx");
    for (const SoundList& row : kBackupRows) {
        // A saved copy that is already there holds the game's own list from
        // an activation not yet undone; the list in the sound folder may now
        // be the mod's, and copying it over would lose the game's for good.
        const std::string savedCopy = GamePath + row.savedCopy;
        if (!platform::FileExists(savedCopy))
            CopyTextFile(GamePath + row.gameCopy, savedCopy);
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

} // namespace ks
