#pragma once

// The entries a command adds to its report (ErrorText), one line each.

#include "fs/Errors.h"
#include "transfer/Outcome.h"

#include <string>

namespace ks {

// Why a listed file could not be moved when the mod folder lacks it.
inline constexpr const char* kFileNotFound = "File not found!";

// The entry of a listed file that could not be moved, as the report has
// always shown it: "Could not move: \"<entry>\". File not found!\n\r", with
// `why` in place of "File not found!" where the reason is another.
std::string CouldNotMoveLine(const std::string& entry, const std::string& why = kFileNotFound);

// Adds that entry for `entry` (for a name with a character of no form, with
// its own reason).
void AddErrorEntry(const std::string& entry, const std::string& why = kFileNotFound);

// A file that stays in the game, with the reason.
void AddLeftEntry(const std::string& path, const std::string& why);

// A file of the program's that could not leave the game yet (`couldNot`:
// what failed, with `error`): it is listed, and counted in the outcome's
// filesStillToUndo, so that the mod stays active until it has gone.
void StillInGame(const std::string& path, const std::string& couldNot, fs::ErrorCode error,
                 CommandOutcome& outcome);

} // namespace ks
