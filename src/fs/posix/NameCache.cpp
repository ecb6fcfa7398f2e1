#include "fs/posix/NameCache.h"

#include "fs/Paths.h"
#include "fs/Unicode.h"

#include <dirent.h>
#include <utility>

namespace ks::fs::posix {

std::string Fold(const std::string& name)
{
    // A name beyond ASCII in the capitals Windows compares names in; no
    // ASCII name folds to the same.
    if (!IsAscii(name))
        return Folded(name);
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

FolderStamp StampOf(const struct stat& info)
{
    return FolderStamp{
        info.st_dev,
        info.st_ino,
        info.st_size,
        {info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec}};
}

const FolderNames* NameCache::Find(const std::string& folder, const struct stat& info)
{
    auto it = folders_.find(folder);
    const FolderStamp stamp = StampOf(info);
    if (it == folders_.end() || it->second.stamp != stamp) {
        if (it == folders_.end() && folders_.size() >= kMaxFolders)
            folders_.clear();
        FolderNames names;
        if (!Scan(folder, names)) {
            if (it != folders_.end())
                folders_.erase(it);
            return nullptr;
        }
        // Stamped as it was before reading: a change during the scan is
        // then caught by the next look.
        names.stamp = stamp;
        it = folders_.insert_or_assign(folder, std::move(names)).first;
    }
    it->second.checkedIn = operation_;
    return &it->second;
}

void NameCache::Added(const std::string& folder, const std::string& name)
{
    const auto it = Confirmed(folder);
    if (it == folders_.end())
        return;
    it->second.byFolded.emplace(Fold(name), name);
    Restamp(it);
}

void NameCache::Removed(const std::string& folder, const std::string& name)
{
    const auto it = Confirmed(folder);
    if (it == folders_.end())
        return;
    if (it->second.spellingsClash) {
        folders_.erase(it); // another spelling may still be there
        return;
    }
    const auto entry = it->second.byFolded.find(Fold(name));
    if (entry != it->second.byFolded.end() && entry->second == name)
        it->second.byFolded.erase(entry);
    Restamp(it);
}

void NameCache::Forget(const std::string& folder)
{
    std::erase_if(folders_, [&](const auto& entry) {
        const std::string& kept = entry.first;
        return kept.starts_with(folder) &&
               (kept.size() == folder.size() || kept[folder.size()] == '/');
    });
}

bool NameCache::Scan(const std::string& folder, FolderNames& names)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const auto [it, added] = names.byFolded.emplace(Fold(name), name);
        if (!added) {
            names.spellingsClash = true;
            if (name < it->second) // the same choice whatever the order on disk
                it->second = name;
        }
    }
    closedir(dir);
    return true;
}

NameCache::Folders::iterator NameCache::Confirmed(const std::string& folder)
{
    const auto it = folders_.find(folder);
    if (it == folders_.end() || it->second.checkedIn == operation_)
        return it;
    folders_.erase(it);
    return folders_.end();
}

void NameCache::Restamp(Folders::iterator it)
{
    struct stat info {};
    if (stat(it->first.c_str(), &info) == 0)
        it->second.stamp = StampOf(info);
    else
        folders_.erase(it);
}

} // namespace ks::fs::posix
