#pragma once

// What a file in the game is: the mod's, the game's own, changed since, or
// one file with the one it is told by. Every step that must tell asks here,
// on the evidence it has: the record (a moved file's size and last-write
// time, so that no moved file is read; a sound copy's digest), the mod's
// file (its bytes, or the text copy the program makes of it), or the game's
// file saved in the backup folder.

#include "transfer/Record.h"

#include <string>

namespace ks {

class FolderStamps;

// Where a file stands in the game.
enum class InGame {
    Absent,     // the game has no such file (or what tells it is not there)
    OneFile,    // the game's path and the mod's (or the saved copy's) reach one file:
                // the mod folder inside the game, a link. It is nobody's copy, and
                // taking one of the two away would take both.
    AsRecorded, // the very file the program put there
    Changed,    // recorded, and changed since: by the player, a program, a game update
    ModsCopy,   // the bytes of the mod's file, or of its text copy
    GamesOwn,   // the bytes of the game's file the backup saved
    Other,      // none of these, by what told it
};

// By the record. `listings`, when given, answers for the game's folders from
// one listing of each.
InGame StandingOf(const RecordedFile& file, FolderStamps* listings = nullptr);

// By the mod's file `path`, byte for byte (a file that is moved).
struct ModsFile {
    const std::string& path;
};
InGame StandingOf(const std::string& game, const ModsFile& mod);

// By the text copy the program makes of the mod's file `source` (a sound
// file, a sound list).
struct ModsTextCopy {
    const std::string& source;
};
InGame StandingOf(const std::string& game, const ModsTextCopy& mod);

// By the game's file saved as `path`: byte for byte, or, for a sound list,
// also when the saved copy is the text copy of the game's file (a list the
// mod never touched need not have the program's line breaks).
struct SavedCopy {
    const std::string& path;
    bool isList = false;
};
InGame StandingOf(const std::string& game, const SavedCopy& saved);

} // namespace ks
