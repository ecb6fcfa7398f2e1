#pragma once

// Paths: how they are split, and how the player should read them.

#include <string>

namespace ks::fs {

// Windows paths take both "\" and "/" between names.
inline bool IsDelimiter(char c)
{
    return c == '\\' || c == '/';
}

// The path as the file system resolves it: a relative path joined to the
// working folder, so a message can say where a file is whatever folder the
// program was started from. A path that cannot be resolved comes back as
// given.
std::string FullPathName(const std::string& path);

} // namespace ks::fs
