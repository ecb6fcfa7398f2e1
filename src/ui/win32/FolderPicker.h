#pragma once

// The system's folder picker: the "pick folders" file dialog, or the older
// folder browser where that cannot be shown.

#include <optional>
#include <string>
#include <windows.h>

namespace ks::ui::win32 {

// Shows the picker, owned by `owner`, opened at `start` (or at the nearest
// folder above it that exists). The folder picked, with its final "\";
// nothing when the player cancels.
std::optional<std::string> PickFolder(HWND owner, const std::string& start);

} // namespace ks::ui::win32
