#pragma once

// The input box: a prompt, an edit field for one line of up to 255
// characters, OK and Cancel. The prompt is word-wrapped and the box grows to
// show all of it.

#include <string>
#include <windows.h>

namespace ks::ui::win32 {

// The prompt's and the edit field's ids in the box's template.
enum : WORD { kPromptId = 100, kEditId = 101 };

// What the box shows, and what was typed when it closed with OK.
struct InputBoxState {
    const std::string* caption;
    const std::string* prompt;
    const std::string* defaultText;
    std::string answer;
};

// The box's dialog procedure; WM_INITDIALOG brings its InputBoxState.
INT_PTR InputBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace ks::ui::win32
