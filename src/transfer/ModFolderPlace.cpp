#include "transfer/ModFolderPlace.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "transfer/BackupFolder.h"
#include "transfer/DataFolders.h"
#include "transfer/SharedState.h"

#include <utility>
#include <vector>

namespace ks {
namespace {

// The identity of the folder at `path`; nothing when there is none.
std::optional<fs::FileIdentity> IdentityIfThere(const std::string& path)
{
    fs::FileIdentity identity;
    const fs::ErrorCode error = fs::IdentityOf(path, identity);
    if (error == fs::kErrorSuccess)
        return identity;
    if (fs::MeansMissing(error))
        return std::nullopt;
    fs::RaiseInOutError(error, path);
}

} // namespace

std::optional<GameFolderOfMod> GameFolderHoldingModFolder()
{
    if (GamePath.empty())
        return std::nullopt;
    std::vector<std::pair<std::string, fs::FileIdentity>> refused;
    const auto refuse = [&](const std::string& folder) {
        if (const auto identity = IdentityIfThere(folder))
            refused.emplace_back(folder, *identity);
    };
    for (const char* folder : kSectionFolders)
        refuse(GamePath + folder);
    refuse(GamePath + kBackupFolder);
    refuse(GamePath + kUnfinishedBackupFolder);
    if (refused.empty())
        return std::nullopt;

    // The mod folder's path as given and as the system finally reaches it:
    // a junction on the way may lead into the game.
    const std::string modFolder = fs::FullPathName(".");
    std::vector<std::string> paths = fs::FolderAndAncestors(modFolder);
    std::string reached;
    const std::size_t reachedAt = paths.size();
    if (fs::FinalPathOf(modFolder, reached) == fs::kErrorSuccess)
        for (std::string& folder : fs::FolderAndAncestors(reached))
            paths.push_back(std::move(folder));
    for (std::size_t at = 0; at < paths.size(); ++at) {
        const std::string& path = paths[at];
        // A folder on the way that cannot be asked about (a share's server,
        // "\\server") is none of the game's.
        fs::FileIdentity identity;
        if (fs::IdentityOf(path, identity) != fs::kErrorSuccess)
            continue;
        for (const auto& [folder, refusedIdentity] : refused)
            if (fs::SameFile(identity, path, refusedIdentity, folder))
                return GameFolderOfMod{folder, at == 0 || at == reachedAt};
    }
    return std::nullopt;
}

} // namespace ks
