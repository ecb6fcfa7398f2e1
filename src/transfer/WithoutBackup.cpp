#include "transfer/WithoutBackup.h"

#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"
#include "transfer/Backup.h"
#include "transfer/Outcome.h"
#include "transfer/SharedState.h"

namespace ks {

bool ModFilesInGame::HoldsMovedFiles(bool active) const
{
    if (active && !onlyInGame.empty())
        return true;
    const std::string sounds = GamePath + kSoundFolder;
    for (const std::string& path : same)
        if (path.compare(0, sounds.size(), sounds) != 0)
            return true;
    return false;
}

ModFilesInGame FindModFilesInGame(const ListedFiles& listed)
{
    ModFilesInGame found;
    for (std::size_t section = 0; section < listed.size(); ++section) {
        for (const std::string& entry : listed[section]) {
            if (!NamesAFile(entry) || !fs::FitsPathLimit(entry))
                continue;
            const std::string game = GamePath + kSectionFolders[section] + entry;
            if (!fs::FileExists(game))
                continue;
            if (section == kSoundSection) {
                if (!SameAsTextCopy(entry, game))
                    continue;
                if (IsSoundList(entry)) {
                    found.listsKept.push_back(game);
                    continue;
                }
                found.same.push_back(game);
                found.soundsLost.push_back(game);
            } else if (!fs::FileExists(entry)) {
                found.onlyInGame.push_back({game, entry});
            } else if (SameBytes(entry, game)) {
                found.same.push_back(game);
            }
        }
    }
    return found;
}

void TakeOutWithoutBackup(const ModFilesInGame& found, bool moveBack)
{
    for (const std::string& path : found.same)
        DeleteModFileFromGame(path);
    for (const auto& lone : found.onlyInGame) {
        if (!moveBack) {
            ErrorText += "Left in the game, as you chose: \"" + lone.inGame + "\"\n\r";
            continue;
        }
        MoveModFileBack(lone.inGame, lone.entry);
    }
    RemoveGameFolders();
}

} // namespace ks
