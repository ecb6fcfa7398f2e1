#pragma once

// The form: a top-level window of its own class with a fixed dialog frame
// (caption bar with the close box only) in the form's background colour. It
// draws its labels ("Static" child windows, SS_OWNERDRAW); its speed buttons
// draw themselves, in its font and on its background. Once it is active it
// runs the form's activation handler from the message loop.

#include "ui/Toolkit.h"
#include "ui/win32/Gdi.h"
#include "ui/win32/SpeedButton.h"

#include <map>
#include <memory>
#include <string>
#include <windows.h>

namespace ks::ui::win32 {

inline constexpr char kFormClass[] = "KSActivatorForm";

inline constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// The dialog frame; without an icon of its own the window then shows none
// (not even the default one) in its caption bar.
inline constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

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
    std::map<const TControl*, std::unique_ptr<ButtonWindow>> buttons;
};

// The record of a form's window (its user data).
FormWindow* FormOf(HWND window);

// Draws a caption in the form's font and colour into `text`, after filling
// `face` with the form's background, so the window's own colour shows behind.
void DrawCaption(HDC dc, const FormWindow& form, const RECT& face, RECT text,
                 const std::string& caption, UINT format);

// The main window while the program runs: closing it ends the program.
extern HWND mainWindow;

// Registers the form's and the speed button's window classes, the first time.
void RegisterClasses();

} // namespace ks::ui::win32
