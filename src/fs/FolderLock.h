#pragma once

// A lock of one folder that one running program at a time holds, so that two
// copies of the program never work in one folder at once. It is named after
// the folder's identity (IdentityOf), so that every path to the folder (a
// link, another letter case, a mapped drive) names the same lock. The system
// lets go of it when its holder ends, however it ends.
//
// Windows: a named mutex in the session's own namespace ("Local\"). Every
// copy that can reach the player's folders runs in the player's session, the
// one started as administrator included; a name there cannot be taken by a
// program of another user's session to keep the player from his own game. A
// mutex left by a holder that died counts as taken (WAIT_ABANDONED). One that
// cannot be opened for want of rights belongs to the copy started as
// administrator, which is working: it counts as held.
//
// POSIX: an flock() lock on a file in the temporary folder named after the
// identity; the kernel lets go of it when the holder ends.
//
// Within one program a lock is taken once: on Windows a thread that holds a
// mutex takes it again at once, while an flock() lock is refused to a second
// open of the same file.

#include "fs/Errors.h"
#include "fs/FileSystem.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace ks::fs {

class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Release(); }

    // Takes the lock of the folder with `identity`, waiting up to `wait`
    // while another program holds it. kErrorWaitTimeout when it still does
    // then; another code when the lock could not be made at all.
    [[nodiscard]] ErrorCode Take(const FileIdentity& identity, std::chrono::milliseconds wait);

    // Lets go of the lock, if it is held.
    void Release() noexcept;

    bool Held() const noexcept { return held_; }
    const FileIdentity& Identity() const noexcept { return identity_; }

private:
    bool held_ = false;
    FileIdentity identity_;
    // The mutex's handle on Windows, the lock file's descriptor on POSIX.
    std::intptr_t handle_ = -1;
};

// The lock's name for a folder's identity (the same on every platform; the
// Windows one puts it into "Local\", the POSIX one names a file after it).
std::string FolderLockName(const FileIdentity& identity);

} // namespace ks::fs
