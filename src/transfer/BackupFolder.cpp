#include "transfer/BackupFolder.h"

#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "transfer/SharedState.h"

namespace ks {

bool MeansNoFolder(fs::ErrorCode error, const std::string& path)
{
    return fs::MeansMissing(error) || RuledOutByItsForm(error, path);
}

std::optional<std::vector<std::string>> NamesInBackupFolder(const char* folder)
{
    std::vector<std::string> files;
    const fs::ErrorCode error = fs::ListFiles(GamePath + folder, files);
    if (MeansNoFolder(error, GamePath + folder))
        return std::nullopt;
    if (error != fs::kErrorSuccess)
        fs::RaiseInOutError(error, GamePath + folder);
    return files;
}

bool BackupFolderExists()
{
    return NamesInBackupFolder(kBackupFolder).has_value();
}

bool UnfinishedBackupExists()
{
    return NamesInBackupFolder(kUnfinishedBackupFolder).has_value();
}

} // namespace ks
