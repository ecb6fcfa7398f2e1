#pragma once

// The Windows error code for a POSIX errno value, as the file system reports
// its failures.

#include "platform/Errors.h"

namespace ks::platform::posix {

[[nodiscard]] ErrorCode FromErrno(int error);

} // namespace ks::platform::posix
