#pragma once

// The system's own words for an error code, for the codes the program has no
// text of its own for.
//
// Windows: the description of its message table (FormatMessageW, in the
// user's language), without its final line break, in UTF-8.
// POSIX: the twin has no such texts; every description is empty.

#include "fs/Errors.h"

#include <string>

namespace ks::fs {

// What the system says `code` means ("The cloud file provider is not
// running."); empty when it has nothing to say, for success and for the
// program's own run-time codes (101, 103 to 105), which are no Windows codes
// and mean something else to it.
std::string SystemDescription(ErrorCode code);

} // namespace ks::fs
