#pragma once

// The platform's part of ListFolder (FileSystem.h), within the fs layer only.

#include "fs/FileSystem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ks::fs::detail {

// The entries of `folder` ("" is the working folder) in the order found, and
// the length of the folder's full form with the delimiter before a name. A
// name whose entry vanished or cannot be looked at while it is read is left
// out: a look-up of it says what it is.
[[nodiscard]] ErrorCode ReadFolder(const std::string& folder, std::vector<FolderEntry>& entries,
                                   std::size_t& fullPrefix);

} // namespace ks::fs::detail
