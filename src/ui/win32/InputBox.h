#pragma once

// The input box: a prompt, an edit field for one line of up to 255
// characters, OK and Cancel. The prompt is word-wrapped and the box grows to
// show all of it.

#include <optional>
#include <string>
#include <windows.h>

namespace ks::ui::win32 {

// Shows the box, owned by `owner` (none for nullptr), until it is closed.
// "OK" gives the field's text; "Cancel", Esc and the close box give
// `defaultText`.
std::string ShowInputBox(HWND owner, const std::string& caption, const std::string& prompt,
                         const std::string& defaultText);

// The same box with a "Browse..." button below the field, which opens the
// system's folder picker (FolderPicker.h) at the field's folder; the folder
// picked fills the field. "OK" gives the field's text; "Cancel", Esc and the
// close box give nothing.
std::optional<std::string> ShowFolderBox(HWND owner, const std::string& caption,
                                         const std::string& prompt, const std::string& text);

} // namespace ks::ui::win32
