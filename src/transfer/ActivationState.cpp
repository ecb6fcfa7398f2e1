#include "transfer/ActivationState.h"

#include "fs/FileSystem.h"
#include "transfer/Entries.h"
#include "transfer/FolderStamps.h"
#include "transfer/GameFileStanding.h"
#include "transfer/Record.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/WithoutBackup.h"

#include <algorithm>

namespace ks {

bool ActivationNotUndone()
{
    return BackupFolderExists() || UnfinishedBackupExists();
}

bool ActivationIsWhole(const ListedFiles& listed)
{
    if (UnfinishedBackupExists())
        return false;
    const auto record = ReadRecord();
    // One listing of each folder for all the files it holds.
    FolderStamps listings;
    if (record && BackupFolderExists())
        return std::none_of(record->begin(), record->end(), [&](const RecordedFile& file) {
            return StandingOf(file, &listings) == InGame::Absent;
        });
    // An older version's backup, or none left: a listed file back in the mod
    // folder and not in the game was taken out already.
    return EachListedFile(listed, [&](const ListedFile& file) {
        return file.IsSound() || !listings.FileExistsAsListed(file.entry) ||
               listings.FileExistsAsListed(file.inGame);
    });
}

bool GameHoldsActivation()
{
    return !GamePath.empty() && (fs::FolderExists(GamePath + kBackupFolder) ||
                                 fs::FolderExists(GamePath + kUnfinishedBackupFolder));
}

bool GameHoldsModFilesWithoutBackup(const ModInfo& info)
{
    if (GamePath.empty() || GameHoldsActivation())
        return false;
    try {
        return FindModFilesInGame(info.listed).HoldsMovedFiles(info.IsActive());
    } catch (const fs::EInOutError&) {
        return false;
    }
}

bool ModFolderHoldsListedFiles(const ListedFiles& listed)
{
    FolderStamps listings;
    return !EachListedFile(listed, [&](const ListedFile& file) {
        return file.IsSound() || !listings.FileExistsAsListed(file.entry);
    });
}

} // namespace ks
