#pragma once

// The flat speed button: a child window of its own class whose window text is
// its caption. It draws itself on its form's background and never takes the
// keyboard focus. The backend creates it with its record as the creation
// parameter.

#include "ui/Toolkit.h"

#include <windows.h>

namespace ks::ui::win32 {

inline constexpr char kButtonClass[] = "KSActivatorSpeedButton";

// Pressed, hot and captured state of one flat button.
struct ButtonWindow {
    TSpeedButton* control = nullptr;
    bool hot = false;      // the pointer is over it
    bool captured = false; // the left button went down on it
    bool inside = false;   // ... and the pointer is over it now
};

// The window procedure of the button's class: no error unwinds through it
// into the system's code that called it.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace ks::ui::win32
