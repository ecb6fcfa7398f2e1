#pragma once

// Taking the mod out of a game whose backup folder is gone (the player
// deleted it, taking it for clutter) while the mod's files are in the game.
// Without the backup nothing records what went in, nor what the game had: a
// file is taken for the mod's only where that is provable from "KSinfo.dat"
// and the mod folder.

#include "modinfo/ModInfo.h"
#include "transfer/Outcome.h"
#include "transfer/Record.h"

#include <string>
#include <vector>

namespace ks {

struct ModFilesInGame {
    // Game files whose bytes are those of the mod folder's file of their
    // name (for a sound file, of its copy): the mod's, so they go.
    std::vector<std::string> same;
    // Of those, the sound files: the game's own versions, where it had
    // any, were in the backup folder and cannot be put back.
    std::vector<std::string> soundsLost;
    // The game's sound lists that are the mod's copies: the game's own were
    // in the backup folder. They stay, since the game needs its four lists
    // (and a game folder without them is no game folder to this program).
    std::vector<std::string> listsKept;
    // Listed files of the move sections that the game holds and the mod
    // folder lacks: the mod's, or the game's own; the player decides.
    struct Lone {
        std::string inGame; // the game's file
        std::string entry;  // the mod folder's file it would become
    };
    std::vector<Lone> onlyInGame;

    // Whether the game holds a moved file of the mod's: one with the mod
    // folder's bytes, or, while "KSinfo.dat" says the mod is active
    // (`active`), a listed one the mod folder lacks (otherwise that is the
    // game's own file of a name the mod lists and does not have). A sound
    // file alone proves nothing: the game may have its own with the same
    // bytes.
    bool HoldsMovedFiles(bool active) const;
};

// What the game holds of the files "KSinfo.dat" lists (`listed`).
ModFilesInGame FindModFilesInGame(const ListedFiles& listed);

// The files of the move sections of `listed` that the game holds with the
// mod folder's very bytes although `record` does not hold them: an
// activation whose backup folder was deleted left them, or they are the
// game's own files with the mod's bytes (nothing tells the two apart). Only
// the listed files the record lacks are looked at; none is named when one of
// them cannot be read.
std::vector<std::string> SameFilesNotRecorded(const ListedFiles& listed, const Record& record);

// Deletes the sound files of `found.same`; when `moveBack`, moves
// `found.onlyInGame` back into the mod folder (otherwise they stay and are
// listed); then deletes the rest of `found.same`, and the game-side folders
// left empty go. The moved files with the mod folder's bytes are what proves
// the others the mod's (a sound file proves nothing): they go last, and only
// once everything else went, so that a death or a file that cannot go
// leaves the proof for the next start and the next Deactivate. A
// file that cannot go is listed and counted in the outcome's
// filesStillToUndo.
void TakeOutWithoutBackup(const ModFilesInGame& found, bool moveBack, CommandOutcome& outcome);

} // namespace ks
