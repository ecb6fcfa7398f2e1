#pragma once

// The flat speed button: a system "Button" window (BS_OWNERDRAW) whose window
// text is its caption, "&" before its access key included. Being a real
// button, it is announced as a push button with that caption, takes the
// keyboard focus (Tab), is pressed with Space (on release) and its access key
// (the form's message loop runs IsDialogMessage), and a click reaches the
// form as BN_CLICKED. Its own procedure, put in front of the system's, adds
// what a push button lacks: the hover frame and Enter. The form draws it
// (WM_DRAWITEM): the form's background as the face, the caption in the form's
// font, a frame only under the pointer or while pressed, and a dotted focus
// mark once the keyboard is in use.

#include "ui/Toolkit.h"

#include <windows.h>

namespace ks::ui::win32 {

struct FormWindow;

// A flat button's window record (its user data).
struct ButtonWindow {
    TSpeedButton* control = nullptr;
    WNDPROC systemProc = nullptr; // the Button class's own procedure
    bool hot = false;             // the pointer is over it
};

// Makes the button's window, a child of `parent` with the given id, and puts
// the flat button's procedure in front of the system's. Null on failure.
HWND CreateButtonWindow(ButtonWindow& button, HWND parent, HMENU id);

// The record of a flat button's window; null for any other window.
ButtonWindow* ButtonOf(HWND window);

// Draws the button for its form's WM_DRAWITEM.
void DrawButton(const DRAWITEMSTRUCT& item, const FormWindow& form, const ButtonWindow& button);

// Runs the button's click handler, as its BN_CLICKED asks, from the mouse,
// Space, Enter or the access key alike.
void ButtonClicked(HWND window, ButtonWindow& button);

} // namespace ks::ui::win32
