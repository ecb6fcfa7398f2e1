#pragma once

// What a command has to tell beyond its error entries. Each command keeps its
// own outcome and makes it the running one for its life (CommandScope); the
// transfers it runs add to the running one.

namespace ks {

struct CommandOutcome {
    // Finishing an activation an older version interrupted (its backup holds
    // no record): a file already where a move puts it is counted in
    // filesInPlace instead of being listed as a failed move.
    bool sumUpFilesInPlace = false;
    int filesInPlace = 0;
    // The files a deactivation could not take out or put back yet (held open
    // by the game, say): while there are any, the mod stays active and
    // Deactivate is to be pressed again.
    int filesStillToUndo = 0;
};

// The outcome of the command running now; outside a command, one that no
// command reads (the transfers called on their own, as tests call them).
CommandOutcome& Outcome();

// Makes `outcome` the running one until the scope ends.
class CommandScope {
public:
    explicit CommandScope(CommandOutcome& outcome);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    CommandOutcome* previous_;
};

} // namespace ks
