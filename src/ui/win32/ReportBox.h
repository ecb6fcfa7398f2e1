#pragma once

// The report box, for reports too tall for the system message box: a
// resizable dialog around a read-only, scrollable text, with OK below it.

#include <string>
#include <windows.h>

namespace ks::ui::win32 {

// The text's and the size grip's ids in the box's template; the end-to-end
// driver finds the text by its id.
enum : WORD { kReportTextId = 102, kSizeGripId = 103 };

// The box's dialog procedure; WM_INITDIALOG brings the text (a std::string).
INT_PTR ReportBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the system message box with `text` stays on the screen. Measured
// as that box lays out its text, in the message font, but wrapped at half
// the work area's width, narrower than the box ever is, so that the estimate
// errs on the tall side. The box breaks lines between words only: a word
// wider than that (a long file name) would make it wider than the screen.
bool SystemMessageBoxFits(const std::string& text);

} // namespace ks::ui::win32
