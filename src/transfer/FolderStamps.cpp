#include "transfer/FolderStamps.h"

#include "fs/Paths.h"

namespace ks {

fs::FolderListing& FolderStamps::ListingOf(const std::string& folder)
{
    const auto found = listings_.find(folder);
    if (found != listings_.end())
        return found->second;
    fs::FolderListing& listing = listings_[folder];
    // A folder that cannot be listed leaves every path in it to its look-up.
    fs::BestEffort(fs::ListFolder(folder, listing));
    return listing;
}

const fs::FolderEntry* FolderStamps::Listed(const std::string& path)
{
    const std::string folder = fs::FolderOf(path);
    return ListingOf(folder).Find(path.substr(folder.size()));
}

fs::ErrorCode FolderStamps::StampOf(const std::string& path, fs::FileStamp& stamp)
{
    const fs::FolderEntry* entry = Listed(path);
    if (entry == nullptr)
        return fs::StampOf(path, stamp);
    if (entry->isFolder) {
        stamp = {};
        return fs::kErrorFileNotFound;
    }
    stamp = entry->stamp;
    return fs::kErrorSuccess;
}

bool FolderStamps::FolderExists(const std::string& path)
{
    const fs::FolderEntry* entry = Listed(path);
    return entry != nullptr ? entry->isFolder : fs::FolderExists(path);
}

bool FolderStamps::FileExistsAsListed(const std::string& path)
{
    const std::string folder = fs::FolderOf(path);
    const fs::FolderListing& listing = ListingOf(folder);
    const std::string name = path.substr(folder.size());
    if (const fs::FolderEntry* entry = listing.Find(name))
        return !entry->isFolder;
    return !listing.Lacks(name) && fs::FileExists(path);
}

bool FolderStamps::FitsPathLimit(const std::string& path)
{
    const std::string folder = fs::FolderOf(path);
    return ListingOf(folder).Fits(path.substr(folder.size())) || fs::FitsPathLimit(path);
}

fs::ErrorCode FolderStamps::CheckCanChange(const std::string& path)
{
    const std::string folder = fs::FolderOf(path);
    const fs::FolderListing& listing = ListingOf(folder);
    const fs::FolderEntry* entry = listing.Find(path.substr(folder.size()));
    return entry != nullptr ? listing.CheckCanChange(*entry) : fs::CheckCanChange(path);
}

void FolderStamps::Forget(const std::string& path)
{
    const std::string folder = fs::FolderOf(path);
    if (const auto found = listings_.find(folder); found != listings_.end())
        found->second.Forget(path.substr(folder.size()));
}

} // namespace ks
