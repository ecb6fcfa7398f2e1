#pragma once

// The form: a top-level window of its own class with a fixed dialog frame
// (caption bar with the close box only) in the form's background colour. It
// draws its labels ("Static" child windows, SS_OWNERDRAW) and its speed
// buttons ("Button" child windows, BS_OWNERDRAW), in its font and on its
// background, and runs a button's click handler on its BN_CLICKED. Once it is
// active it runs the form's activation handler from the message loop.
//
// The keyboard reaches the buttons as in a dialog: the message loop passes
// the form's messages through IsDialogMessage (Tab, Shift+Tab, access keys),
// and the form keeps the focus on its buttons as a dialog does: the first one
// when it is first shown, the one that had it when it becomes active again.
// The focus mark and the access keys' underlines stay hidden until the
// keyboard is used in the form (or the system asks to show them, or they are
// set to show always), then stay.

#include "ui/Toolkit.h"
#include "ui/win32/Gdi.h"
#include "ui/win32/SpeedButton.h"

#include <map>
#include <memory>
#include <string>
#include <windows.h>

namespace ks::ui::win32 {

inline constexpr wchar_t kFormClass[] = L"KSActivatorForm";

inline constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// The dialog frame; without an icon of its own the window then shows none
// (not even the default one) in its caption bar.
// Its children take part in Tab's round, as a dialog's do.
inline constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;

// What a form's window draws with.
struct FormWindow {
    explicit FormWindow(TForm& owner)
        : form(&owner), font(MakeFont(owner.Font())),
          background(CreateSolidBrush(static_cast<COLORREF>(owner.Color())))
    {
    }
    TForm* form;
    GdiObject font;
    GdiObject background;
    bool activatePending = false;
    // The keyboard cues: the focus mark, and the access keys' underlines.
    bool focusCues = false;
    bool acceleratorCues = false;
    // The child that had the focus when the form was last active.
    HWND focus = nullptr;
    std::map<const TControl*, std::unique_ptr<ButtonWindow>> buttons;
};

// The record of a form's window (its user data).
FormWindow* FormOf(HWND window);

// Draws a caption in the form's font and colour into `text`, after filling
// `face` with the form's background, so the window's own colour shows behind.
// `format` is DrawText's: DT_NOPREFIX shows every "&" as it stands.
void DrawCaption(HDC dc, const FormWindow& form, const RECT& face, RECT text,
                 const std::string& caption, UINT format);

// The message loop's part for a form's window: notes that the keyboard is in
// use (showing the cues), then lets IsDialogMessage move the focus and find
// access keys. True when the message was handled.
bool FormKeyboardMessage(HWND window, MSG& message);

// What the windows do not take while an event handler runs (a command,
// between its boxes): the mouse in their client areas, and every key but
// Alt+F4, which asks to close. The boxes run loops of their own, so the
// form and its buttons are the only windows such input is for.
bool DroppedWhileBusy(const MSG& message);

// The main window while the program runs: closing it ends the program.
extern HWND mainWindow;

// Registers the form's window class, the first time.
void RegisterClasses();

} // namespace ks::ui::win32
