#pragma once

// One command at a time per mod folder and per game folder, whatever starts
// it: the window's start-up and its buttons, /activate, /deactivate and
// /gamefolder. A second copy of the program (a launcher started twice, two
// windows) would otherwise work in the same folders at once, and its clean-up
// of an interrupted command take the other's work in progress for one.
//
// Each folder has its lock (fs/FolderLock.h): the mod folder's is taken
// first, before KSinfo.dat is read; the game folder's once line 2 tells it.
// Another copy holding either is waited for a while (5 seconds); then the
// box says so and the caller changes nothing. Two copies that wait on each
// other (one's mod folder the other's game folder) give up after the wait:
// no lock is waited for without end.

#include <chrono>
#include <string>

namespace ks {

// How long a command waits for another copy's locks before it refuses.
void SetCommandLockWait(std::chrono::milliseconds wait);

// The locks of one command, held from the first CommandLock made until the
// last one ends: one made while another is alive (the window's start-up
// within a command from the command line, say) holds nothing of its own,
// and the outermost one's `whatNext` tells the player what to do once the
// other copy is done ("press Activate again.").
class CommandLock {
public:
    explicit CommandLock(const std::string& whatNext);
    ~CommandLock();
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;

    // Takes the mod folder's lock (the working folder's), then, when
    // `gamePath` is given and there, the game folder's (a lock held for
    // another game folder goes). False, once the box has said so, when
    // another copy holds one of them: nothing may be read or changed then.
    // Raises EInOutError when the mod folder cannot be asked for its
    // identity; a game folder that cannot be (not there) needs no lock.
    [[nodiscard]] bool Take(const std::string& gamePath);
};

// Lets go of every lock held: the program started as administrator takes the
// command over and needs them.
void ReleaseCommandLocks();

} // namespace ks
