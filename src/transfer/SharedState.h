#pragma once

// The state that the commands and the transfers share for the run.

#include "modinfo/TextFile.h"

#include <string>

namespace ks {

// The error entries of every failed move of this command, each
// "Could not move: \"<entry>\". File not found!\n\r".
extern std::string ErrorText;
// The game folder resolved at start-up, ending in a backslash; empty when
// resolving it failed.
extern std::string GamePath;
// The read cursor over the mod information file during a transfer, and the
// line it read last.
extern TextFile InfoFile;
extern std::string CurrentLine;

// A command that finishes the work of one that was interrupted finds files
// already where it puts them. While SumUpFilesInPlace is set such a file is
// counted in FilesInPlace instead of being reported as a failed move.
extern bool SumUpFilesInPlace;
extern int FilesInPlace;

// The game files that deactivation could not yet take out or put back (a
// file held open by the game, say): while there are any, the mod is still
// active and Deactivate is to be pressed again.
extern int FilesStillToUndo;

} // namespace ks
