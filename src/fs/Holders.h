#pragma once

// Who holds a file: the programs Windows can name as using it (the Restart
// Manager), so that a box can tell the player which one to close. Windows
// names programs with a window, console programs, services and the ones it
// marks critical (an antivirus among them); this program itself is never
// named. Where nobody can be told (Wine's Restart Manager names no one), the
// answer is empty.
//
// On POSIX, the twin names the holds a test made for "another program"
// (posix/Sharing.h: HoldFile) by the name the test gave.

#include <string>
#include <vector>

namespace ks::fs {

struct FileHolder {
    std::string name; // as Windows shows the program (its description, else its file's name)
    // A service, or a program Windows marks critical (an antivirus): it is
    // not for the player to close, it lets go by itself.
    bool letsGoByItself = false;

    bool operator==(const FileHolder&) const = default;
};

// The programs that hold the file `path` now; empty when none can be told.
std::vector<FileHolder> HoldersOf(const std::string& path);

} // namespace ks::fs
