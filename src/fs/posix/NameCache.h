#pragma once

// The kept names of folders, for the POSIX file system's lookups without
// regard to letter case: a folder's names are read once, folded to lower
// case (ASCII letters only), updated by our own changes and read again
// whenever the folder's inode, size or change times differ from what was
// recorded after our last look at it (see PathLookup.h for the one gap).

#include <array>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace ks::fs::posix {

// `name` with its ASCII capitals made small.
std::string Fold(const std::string& name);

// What tells that a folder changed: its identity, size and change times.
struct FolderStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::array<long long, 4> times{};

    bool operator==(const FolderStamp&) const = default;
};

FolderStamp StampOf(const struct stat& info);

struct FolderNames {
    FolderStamp stamp;
    unsigned long long checkedIn = 0; // the operation that last confirmed `stamp`
    bool spellingsClash = false;      // two names on disk fold alike
    std::unordered_map<std::string, std::string> byFolded;

    // The name on disk that folds like `name`, or nullptr.
    const std::string* Spelling(const std::string& name) const
    {
        const auto it = byFolded.find(Fold(name));
        return it == byFolded.end() ? nullptr : &it->second;
    }
};

// The kept names of folders, keyed by the folder's absolute POSIX path. Each
// file-system operation begins with BeginOperation; a folder's names are
// confirmed against its stamp at most once per operation.
class NameCache {
public:
    void BeginOperation() { ++operation_; }
    unsigned long long Operation() const { return operation_; }

    // The names of `folder`, whose stat is `info`, read again when it
    // changed since our last look; nullptr when it cannot be read.
    const FolderNames* Find(const std::string& folder, const struct stat& info);

    // Our own change of a folder. Kept names that this operation has not
    // confirmed may be stale; they are dropped rather than patched.
    void Added(const std::string& folder, const std::string& name);

    void Removed(const std::string& folder, const std::string& name);

    // A folder that was removed or moved, with everything below it.
    void Forget(const std::string& folder);

private:
    using Folders = std::unordered_map<std::string, FolderNames>;

    static constexpr std::size_t kMaxFolders = 64;

    static bool Scan(const std::string& folder, FolderNames& names);

    Folders::iterator Confirmed(const std::string& folder);

    void Restamp(Folders::iterator it);

    Folders folders_;
    unsigned long long operation_ = 0;
};

} // namespace ks::fs::posix
