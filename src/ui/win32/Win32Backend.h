#pragma once

#include "ui/Toolkit.h"

#include <string>

namespace ks::ui::win32 {

// The Win32 backend of the window toolkit, one per process.
Backend& NativeBackend();

// The program's whole command line as Windows hands it over, its own name
// first, in UTF-16 (GetCommandLineW): CommandLine.h splits it.
std::u16string ProgramCommandLine();

} // namespace ks::ui::win32
