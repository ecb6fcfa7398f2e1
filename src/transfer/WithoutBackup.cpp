#include "transfer/WithoutBackup.h"

#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"
#include "transfer/DataFolders.h"
#include "transfer/Entries.h"
#include "transfer/FolderStamps.h"
#include "transfer/GameFileStanding.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/TakeOut.h"

#include <algorithm>
#include <functional>

namespace ks {

std::vector<std::string> SameFilesNotRecorded(const ListedFiles& listed, const Record& record)
{
    // The recorded places by the hash of how the file system compares them:
    // a record may hold tens of thousands. A listed file whose place shares
    // a hash with a recorded one is passed over, as if it were recorded.
    const auto keyOf = [](const std::string& place) {
        return std::hash<std::string>{}(PlaceKey(place));
    };
    std::vector<std::size_t> recorded;
    recorded.reserve(record.size());
    for (const RecordedFile& file : record)
        recorded.push_back(keyOf(file.InGame()));
    std::sort(recorded.begin(), recorded.end());
    ListedFiles unrecorded;
    for (std::size_t section = 0; section < listed.size(); ++section)
        if (section != kSoundSection)
            for (const std::string& entry : listed[section])
                if (!std::binary_search(recorded.begin(), recorded.end(),
                                        keyOf(kSectionFolders[section] + entry)))
                    unrecorded[section].push_back(entry);
    try {
        return FindModFilesInGame(unrecorded).same;
    } catch (const fs::EInOutError&) {
        // A file that cannot be read (the game holds it) proves nothing, as
        // the window at a new start tells it too.
        return {};
    }
}

namespace {

// Whether a game file of `ModFilesInGame` lies in the game's sound folder:
// a sound file, which proves nothing.
bool InSoundFolder(const std::string& path)
{
    const std::string sounds = GamePath + kSoundFolder;
    return path.compare(0, sounds.size(), sounds) == 0;
}

} // namespace

bool ModFilesInGame::HoldsMovedFiles(bool active) const
{
    if (active && !onlyInGame.empty())
        return true;
    return std::any_of(same.begin(), same.end(),
                       [](const std::string& path) { return !InSoundFolder(path); });
}

ModFilesInGame FindModFilesInGame(const ListedFiles& listed)
{
    ModFilesInGame found;
    // One listing of each folder tells of most files, whether they are there
    // too: a look-up each would read a large folder once per file under Wine.
    FolderStamps listings;
    EachListedFile(listed, [&](const ListedFile& file) {
        const std::string& game = file.inGame;
        if (!listings.FileExistsAsListed(game))
            return true;
        if (file.IsSound()) {
            if (StandingOf(game, ModsTextCopy{file.entry}) != InGame::ModsCopy)
                return true;
            if (IsSoundList(file.entry)) {
                found.listsKept.push_back(game);
                return true;
            }
            found.same.push_back(game);
            found.soundsLost.push_back(game);
        } else if (!listings.FileExistsAsListed(file.entry)) {
            found.onlyInGame.push_back({game, file.entry});
        } else if (StandingOf(game, ModsFile{file.entry}) == InGame::ModsCopy) {
            found.same.push_back(game);
        }
        return true;
    });
    return found;
}

void TakeOutWithoutBackup(const ModFilesInGame& found, bool moveBack, CommandOutcome& outcome)
{
    // A sound file proves nothing: the mod's copies go first.
    const auto stillToUndo = outcome.filesStillToUndo;
    for (const std::string& path : found.same)
        if (InSoundFolder(path))
            DeleteModFileFromGame(path, outcome);
    for (const auto& lone : found.onlyInGame) {
        if (!moveBack) {
            ErrorText += "Left in the game, as you chose: \"" + lone.inGame + "\"\n\r";
            continue;
        }
        MoveModFileBack(lone.inGame, lone.entry, outcome);
    }
    // The proof stays for as long as anything it proves the mod's is still
    // to go.
    if (outcome.filesStillToUndo == stillToUndo)
        for (const std::string& path : found.same)
            if (!InSoundFolder(path))
                DeleteModFileFromGame(path, outcome);
    RemoveGameFolders();
}

} // namespace ks
