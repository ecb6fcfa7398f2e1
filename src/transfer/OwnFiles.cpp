#include "transfer/OwnFiles.h"

#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"

namespace ks {

void DeleteOwnFile(const std::string& path)
{
    if (fs::IsReadOnly(path))
        fs::BestEffort(fs::SetReadOnly(path, false));
    fs::BestEffort(fs::DeleteOneFile(path));
}

void DeletePartialCopiesIn(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        if (fs::FileExists(folder + kPartialName))
            DeleteOwnFile(folder + kPartialName);
}

bool CopyIntoPlace(const std::string& source, const std::string& target,
                   const std::string& partialPath, CopyAs how)
{
    fs::TemporaryFile partial(partialPath);
    const bool copied = how == CopyAs::Text ? CopyTextFileToDisk(source, partial.Path())
                                            : CopyBytesToDisk(source, partial.Path());
    if (!copied) {
        partial.Keep(); // never made
        return false;
    }
    const fs::ErrorCode replaced = fs::ReplaceOneFile(partial.Path(), target);
    if (replaced != fs::kErrorSuccess)
        fs::RaiseInOutError(replaced, target);
    partial.Keep();
    return true;
}

} // namespace ks
