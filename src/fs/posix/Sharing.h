#pragma once

// Sharing: Windows lets no handle use a file in a way that another open
// handle does not share, and a game that is running holds its files open.
// The POSIX file system keeps the same rules between its own handles, so that
// tests meet the sharing violations natively that the program meets on
// Windows. Each open File records its file's identity (device and inode),
// what it does (read or write) and what it shares (read); an operation that
// would change the file asks for its own access (write, delete) and shares
// everything, and fails with kErrorSharingViolation when either side does
// what the other does not share. A replace onto a file that any handle holds
// fails with kErrorAccessDenied, as on Windows and Wine. The record is a short
// list, walked only when it is not empty. Other programs' handles are not
// seen, and the common move, which does not look at its source, knows a held
// source by the path it was opened by (not through another link to it).
//
// Other programs' holds are what a test makes them (HoldFile): a reading
// handle that shares reading only, as an antivirus scanning a file holds it,
// for a time of the retry's clock (fs/Retry.h), under the name the test gave
// the program (fs/Holders.h). A folder that holds an open file is not moved
// or renamed (kErrorAccessDenied), as Windows answers; Wine lets that
// through.

#include "fs/Errors.h"
#include "fs/Holders.h"

#include <cstdint>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ks::fs::posix {

// What a handle does with its file, and what it lets other handles do.
enum Access : unsigned {
    kRead = 1,
    kWrite = 2,
    kDelete = 4,
    kAnyAccess = kRead | kWrite | kDelete
};

class OpenHandles {
public:
    // Whether using the file `info` with `access`, sharing `share`, clashes
    // with a handle held: either does what the other does not share.
    bool Clash(const struct stat& info, unsigned access, unsigned share) const;

    // Whether any handle is open, a hold whose time has passed let go.
    bool Any()
    {
        if (!handles_.empty())
            LetGoOfPastHolds();
        return !handles_.empty();
    }

    // Whether any handle holds the file `info`.
    bool Held(const struct stat& info) const;

    // Whether a handle was opened by the path `full`, as found on disk.
    bool HeldAt(const std::string& full) const;

    // Whether a handle holds a file in the folder `full` (on disk) or below.
    bool HeldUnder(const std::string& full) const;

    // The other programs that hold the file `info`.
    std::vector<FileHolder> HoldersOf(const struct stat& info) const;

    void Add(int fd, const struct stat& info, const std::string& full, unsigned access,
             unsigned share);

    // Another program's hold on the file `info` at `full` until the retry's
    // clock reaches `untilMs`.
    void AddHold(const struct stat& info, const std::string& full, std::uint64_t untilMs,
                 const FileHolder& holder);

    void Remove(int fd);

    // Lets go of every other program's hold.
    void RemoveHolds();

private:
    struct Handle {
        int fd;
        dev_t dev;
        ino_t ino;
        std::string path;
        unsigned access;
        unsigned share;
        // Another program's hold (fd -1): until when, and who.
        std::uint64_t untilMs;
        FileHolder holder;

        bool Holds(const struct stat& info) const
        {
            return dev == info.st_dev && ino == info.st_ino;
        }
    };

    static constexpr std::uint64_t kOpenForGood = std::numeric_limits<std::uint64_t>::max();

    // Whether `handle` is still open: a hold until its time.
    static bool Open(const Handle& handle);
    void LetGoOfPastHolds();

    std::vector<Handle> handles_;
};

// The handles of this process's open Files, and other programs' holds.
OpenHandles& Handles();

// For tests: another program, named `holder`, holds the existing file `path`
// for `ms` milliseconds of the retry's clock, as a reading handle sharing
// reading only (an antivirus scanning it): it is not written, deleted, moved
// or replaced meanwhile (kErrorSharingViolation; kErrorAccessDenied for a
// replace onto it), nor its folder moved (kErrorAccessDenied). kHeldForGood
// holds it until ReleaseHolds.
inline constexpr std::uint64_t kHeldForGood = std::numeric_limits<std::uint64_t>::max();
[[nodiscard]] ErrorCode HoldFile(const std::string& path, std::uint64_t ms,
                                 const FileHolder& holder);
void ReleaseHolds();

} // namespace ks::fs::posix
