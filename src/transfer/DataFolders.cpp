#include "transfer/DataFolders.h"

#include "fs/FileSystem.h"
#include "transfer/SharedState.h"

#include <string_view>

namespace ks {
namespace {

bool In3dData(std::size_t section)
{
    return section < kSectionCount &&
           std::string_view(kSections[section].folder).starts_with(k3dDataFolder);
}

} // namespace

fs::ErrorCode MakeGameFolder(const std::string& folder)
{
    const fs::ErrorCode made = fs::ForceFolders(folder);
    if (made == fs::kErrorCannotMake)
        throw fs::EInOutError(made);
    return made;
}

void CreateGameFolders()
{
    for (const Section& section : kSections)
        if (section.kind == SectionKind::Moved)
            fs::BestEffort(MakeGameFolder(GamePath + section.folder));
}

void RemoveGameFolders()
{
    for (std::size_t section = 0; section < kSectionCount; ++section) {
        if (kSections[section].kind != SectionKind::Moved)
            continue;
        fs::BestEffort(fs::RemoveFolder(GamePath + kSections[section].folder));
        // The three folders under "3ddata" go before "3ddata" itself, which
        // then goes only when it holds nothing else.
        if (In3dData(section) && !In3dData(section + 1))
            fs::BestEffort(fs::RemoveFolder(GamePath + k3dDataFolder));
    }
}

} // namespace ks
