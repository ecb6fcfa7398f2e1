#pragma once

// Taking the mod's files out of the game by the record of what went in
// (Record.h), and the two ways a file of the mod's leaves the game.

#include "transfer/Outcome.h"
#include "transfer/Record.h"

#include <string>

namespace ks {

// Takes the mod's file `path` out of the game; one that cannot go yet (held
// open) is listed and counted in the outcome's filesStillToUndo.
void DeleteModFileFromGame(const std::string& path, CommandOutcome& outcome);

// Moves the mod's file `path` in the game back into the mod folder as
// `entry`; where the mod folder holds a file of that name again (the mod was
// unpacked anew, or a newer version of it), the game's copy is the one that
// goes. One that cannot go yet is listed and counted, as above.
void MoveModFileBack(const std::string& path, const std::string& entry, CommandOutcome& outcome);

// Takes out of the game every file the record holds that is still there as
// the program put it: moved back into the mod folder where it has no file of
// that name, deleted from the game where it has (the mod was unpacked again,
// or a newer version of it). A file changed since stays and is listed; one
// that cannot go yet (held open) is listed and counted. The sound copies
// over the game's own files are left for RestoreSoundLists. Then the
// game-side folders left empty go. `listings`: the command's listings of
// the folders it works in; each file is forgotten there once acted on.
class FolderStamps;
void MoveRecordedFilesOut(const Record& record, CommandOutcome& outcome, FolderStamps& listings);

} // namespace ks
