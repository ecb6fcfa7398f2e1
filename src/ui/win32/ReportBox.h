#pragma once

// The report box, for reports, errors and questions too tall or too wide for
// the system message box: a resizable dialog around a read-only, scrollable
// text, with OK (or Yes and No) below it and, for an error or a question, its
// icon to the left.

#include "ui/Dialogs.h"

#include <string>
#include <windows.h>

namespace ks::ui::win32 {

// Shows the box with `text` and `icon`, owned by `owner` (none for nullptr),
// until it is closed.
void ShowReportBox(HWND owner, const std::string& text, BoxIcon icon);

// The same box as a question: "Yes" (the default) and "No" below the text,
// the error icon or, for BoxIcon::None, the question icon, as the message
// box has them. True for "Yes"; "No", Esc and the close box answer No.
bool AskInReportBox(HWND owner, const std::string& text, BoxIcon icon);

// Makes Ctrl+A select all of the edit field's text, whatever the edit field
// of the Windows at hand does with it (the report's text has it; Ctrl+C then
// copies the report whole).
void TakeSelectAllKey(HWND edit);

// Whether the system message box with `text` stays on the screen. Measured
// as that box lays out its text, in the message font, but wrapped at half
// the work area's width, narrower than the box ever is, so that the estimate
// errs on the tall side. The box breaks lines between words only: a word
// wider than that (a long file name) would make it wider than the screen.
bool SystemMessageBoxFits(const std::string& text);

} // namespace ks::ui::win32
