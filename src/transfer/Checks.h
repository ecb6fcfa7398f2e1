#pragma once

// What each command checks before it changes anything, so that what can be
// known up front stops it with nothing changed: "KSinfo.dat" can be
// rewritten, the game files it will replace or take out can be changed (not
// read-only, not held open by the running game), and every path it will use
// fits the Windows path limit. A failed check raises EInOutError with a note
// that names the file, says why, and ends with "Nothing was changed."

#include "platform/Errors.h"

#include <string>

namespace ks {

void CheckBeforeActivating();
void CheckBeforeDeactivating();

// Why `path` could not be changed, for a player, as the middle of a sentence:
// "it is open in another program: close the game, or the program that has
// it open", "it is read-only: ...", ...
std::string WhyNotChangeable(ErrorCode error, const std::string& path);

} // namespace ks
