#pragma once

// The working folder of the POSIX file system, against which relative paths
// are made absolute.

#include "fs/Errors.h"

#include <string>
#include <sys/stat.h>

namespace ks::fs::posix {

// Asking the system for the working folder's path on every relative path
// would cost a call each time. Instead the path is kept with an open handle
// on that folder, and each operation checks once that "." is still the
// folder held: the handle keeps its inode from being reused, so the same
// device and inode mean the same folder. Our own moves and removals of
// folders drop what is kept, as the working folder may be among them (a move
// that did not look at its source decides by path, so a folder above the
// working folder moved through a symbolic link is missed). Windows refuses to
// rename or remove a folder that a program works in, or one above it; another
// program that does so here goes unseen.
class WorkingFolder {
public:
    WorkingFolder() = default;
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() { Forget(); }

    // The working folder's path in `path`; `info`, a stat of it taken in this
    // operation, or nullptr when there is none.
    [[nodiscard]] ErrorCode Check(unsigned long long operation, const std::string*& path,
                                  const struct stat*& info);

    // A folder we moved: by its path, it may have been the working folder or
    // one above it.
    void Moved(const std::string& folder);

    void Forget();

private:
    std::string path_;
    int handle_ = -1;
    struct stat info_ {};
    unsigned long long checkedIn_ = 0;
};

} // namespace ks::fs::posix
