#pragma once

#include "ui/Toolkit.h"

namespace ks::ui::win32 {

// The Win32 backend of the window toolkit, one per process.
Backend& NativeBackend();

} // namespace ks::ui::win32
