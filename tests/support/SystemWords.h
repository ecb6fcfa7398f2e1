#pragma once

// What the system itself says an error code means, asked here without the
// program's code: the line a test expects Windows' own words on.

#include "fs/Errors.h"

#include <string>

namespace ks::test {

// Windows: FormatMessageW's text for `code` as the system gives it, its final
// line break and blanks taken off, in UTF-8; empty when it has none. POSIX:
// always empty, there being no such texts.
std::string SystemWords(fs::ErrorCode code);

// The text `line` followed by `words` after `separator`, or `line` alone
// when there are none.
std::string WithWords(const std::string& line, const std::string& separator,
                      const std::string& words);

// Whether the tests run under Wine, whose message table differs from
// Windows' (it has no text for 362, for one).
bool UnderWine();

} // namespace ks::test
