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

    // Whether any handle is open.
    bool Any() const { return !handles_.empty(); }

    // Whether any handle holds the file `info`.
    bool Held(const struct stat& info) const;

    // Whether a handle was opened by the path `full`, as found on disk.
    bool HeldAt(const std::string& full) const;

    void Add(int fd, const struct stat& info, const std::string& full, unsigned access,
             unsigned share);

    void Remove(int fd);

private:
    struct Handle {
        int fd;
        dev_t dev;
        ino_t ino;
        std::string path;
        unsigned access;
        unsigned share;
    };

    std::vector<Handle> handles_;
};

// The handles of this process's open Files.
OpenHandles& Handles();

} // namespace ks::fs::posix
