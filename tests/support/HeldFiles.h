#pragma once

// Files held for a while by "another program", as an antivirus scanning a
// file holds it: a reading handle that shares reading only, so the file is
// not written, deleted, moved or replaced meanwhile. The time is the retry's
// clock (fs/Retry.h), which in the tests only the layer's waits move on: a
// hold of 300 ms lets go once the layer has waited 300 ms for it. On POSIX
// the twin keeps the hold (posix::HoldFile) and names its holder; on
// Windows (under Wine) it is a real handle of the test's, closed by the
// layer's wait once its time has passed, and the program itself is never
// named as a holder.

#include "fs/Holders.h"

#include <cstdint>
#include <limits>
#include <string>

namespace ks::test {

inline constexpr std::uint64_t kHeldForGood = std::numeric_limits<std::uint64_t>::max();

// The program that holds a file, unless a test names another.
inline const fs::FileHolder kScanner{"Scanner.exe", true};

// Holds the existing file `path` for `ms` milliseconds from now (kHeldForGood:
// until ReleaseHeldFiles), by `holder`. False when it cannot be held.
bool HoldFile(const std::string& path, std::uint64_t ms, const fs::FileHolder& holder = kScanner);

// Lets go of every hold.
void ReleaseHeldFiles();

// Whether the holder HoldFile gives is named by fs::HoldersOf: on the POSIX
// twin; not on Windows, where the test's own handle is the program's.
constexpr bool kHoldersNamed =
#ifdef _WIN32
    false;
#else
    true;
#endif

} // namespace ks::test
