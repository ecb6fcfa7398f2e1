#include "transfer/TakeOut.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "transfer/DataFolders.h"
#include "transfer/FolderStamps.h"
#include "transfer/GameFileStanding.h"
#include "transfer/OwnFiles.h"
#include "transfer/ReportEntries.h"
#include "transfer/SharedState.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ks {
namespace {

// A move onto another drive copies under a temporary name first: a kill in
// the middle leaves that partial copy, beside the file it was to become.
void RemovePartialCopies(const Record& record)
{
    std::vector<std::string> folders;
    for (const RecordedFile& file : record)
        for (const std::string& folder :
             {fs::FolderOf(GamePath + file.InGame()), fs::FolderOf(file.entry)})
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
    DeletePartialCopiesIn(folders);
}

} // namespace

void DeleteModFileFromGame(const std::string& path, CommandOutcome& outcome)
{
    const fs::ErrorCode deleted = fs::DeleteOneFile(path);
    if (deleted != fs::kErrorSuccess && deleted != fs::kErrorFileNotFound)
        StillInGame(path, "removed", deleted, outcome);
}

void MoveModFileBack(const std::string& path, const std::string& entry, CommandOutcome& outcome)
{
    // The mod folder may have been unpacked afresh without the sub-folder.
    if (const std::string folder = fs::FolderOf(entry); !folder.empty())
        fs::BestEffort(fs::ForceFolders(folder));
    const fs::ErrorCode moved = fs::MoveOneFile(path, entry, kPartialName);
    if (moved == fs::kErrorSuccess)
        return;
    if (moved == fs::kErrorAlreadyExists) {
        DeleteModFileFromGame(path, outcome);
        return;
    }
    StillInGame(path, "moved back into the mod folder", moved, outcome);
}

void MoveRecordedFilesOut(const Record& record, CommandOutcome& outcome, FolderStamps& inGame)
{
    RemovePartialCopies(record);
    // Where the recorded files stand, from one listing of each game-side
    // folder; each file is forgotten once it has been acted on.
    for (const RecordedFile& file : record) {
        // A sound copy over one of the game's files is the restore's to
        // replace with the game's own, which the backup holds.
        if (file.how == RecordedFile::How::CopiedOver)
            continue;
        const bool moved = file.how == RecordedFile::How::Moved;
        const std::string path = GamePath + file.InGame();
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
        default: continue; // the record tells no other standing
        }
        if (moved)
            MoveModFileBack(path, file.entry, outcome);
        else
            DeleteModFileFromGame(path, outcome);
    }
    RemoveGameFolders();
}

} // namespace ks
