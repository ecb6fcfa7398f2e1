#pragma once

// What each command checks before it changes anything, so that what can be
// known up front stops it with nothing changed: "KSinfo.dat" can be
// rewritten, the game files it will replace or take out can be changed (not
// read-only, not held open by the running game), the sound lists the backup
// reads can be read, and every path it will use fits the Windows path limit. A failed check raises
// EInOutError for the file in question, with a note that nothing was changed.

#include "modinfo/ModInfo.h"
#include "transfer/Record.h"

#include <optional>

namespace ks {

// Whether `error` refused a change in the game folder for want of rights:
// Windows denied access to a file or folder there that is neither read-only
// nor a folder in a file's place (a game under "Program Files", changed by a
// program that is not running as administrator).
bool RefusedForWantOfRights(const fs::EInOutError& error);

class FolderStamps;

// `listed`: what "KSinfo.dat" lists now. `listings`: the command's listings
// of the folders it works in, kept for its later steps.
void CheckBeforeActivating(const ListedFiles& listed, FolderStamps& listings);
// The same for a game whose backup folder is gone: what `found` holds.
struct ModFilesInGame;
void CheckBeforeTakingOut(const ModFilesInGame& found);

// `record`: what the backup folder records of what went into the game;
// without one (an older version made the backup), what `listed` names.
// `button`: the one the player pressed, named in the error box.
void CheckBeforeDeactivating(const std::optional<Record>& record, const ListedFiles& listed,
                             FolderStamps& listings, const char* button = "Deactivate");

} // namespace ks
