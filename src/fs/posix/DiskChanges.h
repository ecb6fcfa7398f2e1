#pragma once

// Changes to disk: each is counted (ChangesMade), and each first passes the
// kill point.
//
// Kill points (Faults.h): each change to disk first asks whether it is the
// one to end the process at. For a power cut, the files written since their
// last flush are kept with a duplicate descriptor each, and only while one is
// armed, so that they can be cut back to their flushed length at the end
// whatever happened to their names and handles meanwhile.

#include "fs/Errors.h"

#include <sys/stat.h>
#include <vector>

namespace ks::fs::posix {

// A change to disk made: counted, and reported as done.
[[nodiscard]] ErrorCode Changed();

// The files written since their last flush, while a power cut is armed: each
// with a descriptor of its own (its File may be closed, its name moved) and
// the length it had before those bytes.
class Unflushed {
public:
    Unflushed() = default;
    Unflushed(const Unflushed&) = delete;
    Unflushed& operator=(const Unflushed&) = delete;
    ~Unflushed() { Drop(); }

    // Drops what was kept for an earlier arming, or when none is armed.
    void Refresh();

    // Before bytes are written through `fd`.
    void Writing(int fd);

    // After a successful flush through `fd`: nothing of the file is at risk.
    void Flushed(int fd);

    // The power cut: each file loses what was not flushed.
    void CutBack();

private:
    struct Kept {
        dev_t dev;
        ino_t ino;
        int copy;
        off_t flushedLength;
    };

    std::vector<Kept>::iterator Find(const struct stat& info);

    void Drop();

    std::vector<Kept> files_;
    unsigned long long arming_ = 0;
};

Unflushed& Pending();

[[noreturn]] void EndAtKillPoint();

// Before each change to disk: whether it is the one to end the process at. A
// kill point armed to stop the process stops it here, and the change is made
// once it is continued.
bool AtKillPointToEnd();

// Before each change to disk.
void KillPointHere();

} // namespace ks::fs::posix
