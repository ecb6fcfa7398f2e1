#pragma once

// What each command checks before it changes anything, so that what can be
// known up front stops it with nothing changed: "KSinfo.dat" can be
// rewritten, the game files it will replace or take out can be changed (not
// read-only, not held open by the running game), the sound lists the backup
// reads can be read, and every path it will use fits the Windows path limit. A failed check raises
// EInOutError for the file in question, with a note that nothing was changed.

namespace ks {

void CheckBeforeActivating();
void CheckBeforeDeactivating();

} // namespace ks
