#pragma once

// Paths as the player should read them.

#include <string>

namespace ks::platform {

// The path as the file system resolves it: a relative path joined to the
// working folder, so a message can say where a file is whatever folder the
// program was started from. A path that cannot be resolved comes back as
// given.
std::string FullPathName(const std::string& path);

} // namespace ks::platform
