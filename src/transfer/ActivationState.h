#pragma once

// Where the mod stands in the game: what the backup folder, the record and
// the files of the mod in the game and in the mod folder tell.

#include "modinfo/ModInfo.h"

namespace ks {

// Whether an activation was started and not undone: a backup folder, or an
// unfinished one, is in the game folder.
bool ActivationNotUndone();

// Whether the whole of an activation is in the game: no run was
// interrupted, and every file the record holds is in the game (as the
// program put it, or changed since); for a backup without a record, or
// without any backup folder, no file `listed` names is in the mod folder
// instead of the game.
bool ActivationIsWhole(const ListedFiles& listed);

// The same for the window to show, asking nothing that could fail: false
// without a game folder.
bool GameHoldsActivation();

// Whether the game holds moved files of the mod's that no backup folder
// accounts for (the player deleted it); false where that cannot be told.
bool GameHoldsModFilesWithoutBackup(const ModInfo& info);

// Whether the mod folder holds a file the move sections of `listed` name:
// then the mod was taken out of this game, or never went in (in another
// game folder an activation would hold them all).
bool ModFolderHoldsListedFiles(const ListedFiles& listed);

} // namespace ks
