#include "transfer/DataFolders.h"

#include "fs/FileSystem.h"
#include "transfer/SharedState.h"

namespace ks {

fs::ErrorCode MakeGameFolder(const std::string& folder)
{
    const fs::ErrorCode made = fs::ForceFolders(folder);
    if (made == fs::kErrorCannotMake)
        throw fs::EInOutError(made);
    return made;
}

void CreateGameFolders()
{
    for (const char* folder :
         {kBuildingsFolder, kTexturesFolder, kUnitsFolder, kModelFolder, kStringsFolder})
        fs::BestEffort(MakeGameFolder(GamePath + folder));
}

void RemoveGameFolders()
{
    // The three folders under "3ddata" go before "3ddata" itself, which then
    // goes only when it holds nothing else.
    for (const char* folder : {kBuildingsFolder, kTexturesFolder, kUnitsFolder, k3dDataFolder,
                               kModelFolder, kStringsFolder})
        fs::BestEffort(fs::RemoveFolder(GamePath + folder));
}

} // namespace ks
