#pragma once

// The Windows error code for a POSIX errno value, as the file system reports
// its failures.

#include "fs/Errors.h"

namespace ks::fs::posix {

[[nodiscard]] ErrorCode FromErrno(int error);

} // namespace ks::fs::posix
