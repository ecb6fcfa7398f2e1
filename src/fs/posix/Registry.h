#pragma once

// The POSIX twin of the registry and the fixed drives (fs/Registry.h): empty
// until a test fills it, so that the look-ups above it can be tested with
// the machine a test lays out.

#include "fs/Registry.h"

#include <string>
#include <vector>

namespace ks::fs::posix {

// Sets a string value, making its key (and the keys above it) as needed.
void SetRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                       const std::string& value);
// The folders that stand for the fixed drives' root folders.
void SetFixedDrives(const std::vector<std::string>& roots);
// Back to no key and no drive.
void ClearMachine();

} // namespace ks::fs::posix
