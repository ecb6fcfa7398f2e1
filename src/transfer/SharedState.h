#pragma once

// The state that the commands and the transfers share for the run.

#include "modinfo/ModInfo.h"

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
extern InfoCursor InfoFile;
extern std::string CurrentLine;

} // namespace ks
