#pragma once

// The entries a command adds to its report (ErrorText), one line each.

#include "fs/Errors.h"
#include "transfer/Outcome.h"

#include <string>

namespace ks {

// A listed file that could not be moved:
// "Could not move: \"<entry>\". File not found!\n\r", with `why` in place of
// "File not found!" where the reason is another.
void AddErrorEntry(const std::string& entry, const std::string& why = "File not found!");

// A file that stays in the game, with the reason.
void AddLeftEntry(const std::string& path, const std::string& why);

// A file of the program's that could not leave the game yet (`couldNot`:
// what failed, with `error`): it is listed, and counted in the outcome's
// filesStillToUndo, so that the mod stays active until it has gone.
void StillInGame(const std::string& path, const std::string& couldNot, fs::ErrorCode error,
                 CommandOutcome& outcome);

} // namespace ks
