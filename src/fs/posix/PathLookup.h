#pragma once

// Finding a path on disk: a path in Windows form, resolved as Windows resolves
// it, on a case-sensitive POSIX file system.
//
// Paths: "\" and "/" both separate names. A path that starts with a drive
// ("C:...") names nothing here and fails with kErrorPathNotFound (FileExists
// and FolderExists say false). A path is made absolute against the working
// folder and "." and ".." are resolved by name, as Windows does, before it is
// looked up; its absolute length is what the path limit applies to. The
// working folder's path is kept and checked once per operation (see
// WorkingFolder).
//
// Letter case: each name is first tried exactly as given (one stat). Only on a
// miss is it resolved through the names of its folder, folded to lower case
// (ASCII letters only). A name that should be new (a move's target, a folder
// to create) goes the other way: its folder's kept names are asked first, and
// when they hold it in no case it needs no stat of its own. The names of a
// folder are read once and kept, keyed by the folder's path; our own
// creations, moves and deletions update them. A folder's kept names are read
// again whenever its inode, size or change times differ from what we
// recorded after our last look at it, so changes made by other programs are
// seen. The one gap: another program's change that lands within the same
// timestamp tick as our last look, and leaves the folder's size alone, goes
// unseen until the folder changes again. Kernels from 6.13 on give such a
// change a later fine-grained time (we have just asked for the time), which
// closes the gap on ext4 and tmpfs. Names found are checked with a stat, and
// an exact name stops a rename or mkdir by itself, so only a name in another
// case created in that tick can be missed.
//
// Not modelled: trailing dots and spaces that Windows strips from names. Letters
// beyond ASCII fold as fs::Folded has them (Latin, Greek, Cyrillic).

#include "fs/Errors.h"
#include "fs/FileSystem.h"
#include "fs/posix/NameCache.h"
#include "fs/posix/WorkingFolder.h"

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ks::fs::posix {

// The path limit of fs/FileSystem.h, in UTF-16 units.
inline constexpr std::size_t kMaxPath = kMaxPathUnits;

// The path of `name` in the folder `folder`, both as on disk.
std::string Join(const std::string& folder, const std::string& name);

// The kept names of folders that lookups go through; our own changes keep
// them up to date.
NameCache& Names();

// The working folder that relative paths are made absolute against.
WorkingFolder& Working();

struct Location {
    std::string full;   // the path on disk (the last name as asked when it does not exist)
    std::string parent; // the folder that holds it, on disk
    std::string name;   // the last name: as on disk, or as asked when it does not exist
    std::string asked;  // the last name as asked
    bool exists = false;
    bool trailingDelimiter = false;
    struct stat info {};

    bool IsFolder() const { return exists && S_ISDIR(info.st_mode); }
    bool IsReadOnly() const { return exists && (info.st_mode & S_IWUSR) == 0; }
};

// What the caller expects of the last name. A new name is looked up in the
// kept names of its folder first: when they hold no such name in any case,
// the name needs no look of its own. An exact name that appears meanwhile
// still stops the rename or mkdir that follows, as neither replaces.
enum class Expect { Existing, NewName };

// A path in POSIX form, "/a/b/c", with "." and ".." resolved by name, and
// where each of its names starts (the offset of the "/" before it).
class PathNames {
public:
    PathNames()
    {
        text_.reserve(260);
        starts_.reserve(16);
    }

    // Appends the names in `path`: a path in Windows form ("\" and "/"
    // separate names) or, from the system, in POSIX form ("/" only).
    void Append(const std::string& path, bool windowsForm);

    const std::string& Text() const { return text_; }
    std::size_t Count() const { return starts_.size(); }

    // The folder of the first `count` names: "/" for none.
    std::string Folder(std::size_t count) const;

    // The `index`-th name.
    std::string Name(std::size_t index) const;

private:
    std::string text_;
    std::vector<std::size_t> starts_;
};

// A path as asked, made absolute and resolved by name; nothing looked up yet.
struct Spelled {
    PathNames names;
    bool trailingDelimiter = false;
    const std::string* working = nullptr;     // the working folder, for a relative path
    const struct stat* workingInfo = nullptr; // a stat of it from this operation, if any
};

// Fails with kErrorPathNotFound for a drive, kErrorInvalidName for a NUL
// byte, kErrorFilenameTooLong when the path as given or the full path
// reaches `limit`.
[[nodiscard]] ErrorCode Spell(const std::string& path, std::size_t limit, Spelled& spelled);

// Resolves `path` as Windows would: fails with kErrorPathNotFound when a
// folder on the way is missing, kErrorFilenameTooLong when the path (as
// given or in full) reaches `limit`; a missing last name is no failure (`exists` is false).
[[nodiscard]] ErrorCode Locate(const std::string& path, std::size_t limit, Location& where,
                               Expect expect = Expect::Existing);

// Locates a file to act on: a trailing delimiter cannot name a file.
[[nodiscard]] ErrorCode LocateFile(const std::string& path, Location& where);

// Whether `a` and `b` are one entry that exists: the same file by the same
// name in the same folder, letter case aside.
bool SameEntry(const Location& a, const Location& b);

} // namespace ks::fs::posix
