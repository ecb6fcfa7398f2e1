#pragma once

// What a command has to tell beyond its error entries. Each command keeps its
// own and hands it to the steps that add to it.

namespace ks {

struct CommandOutcome {
    // Taking out an activation an older version made and did not finish (its
    // backup holds no record): the files already back in the mod folder.
    int filesInPlace = 0;
    // The files a deactivation could not take out or put back yet (held open
    // by the game, say): while there are any, the mod stays active and
    // Deactivate is to be pressed again.
    int filesStillToUndo = 0;
};

} // namespace ks
