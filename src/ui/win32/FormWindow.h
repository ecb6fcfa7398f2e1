#pragma once

// The form: a top-level window of its own class with a fixed dialog frame
// (caption bar with the close box only) in the form's background colour. It
// draws its labels ("Static" child windows, SS_OWNERDRAW); its speed buttons
// draw themselves, in its font and on its background.

#include "ui/Toolkit.h"
#include "ui/win32/Gdi.h"
#include "ui/win32/SpeedButton.h"

#include <map>
#include <memory>
#include <string>
#include <windows.h>

namespace ks::ui::win32 {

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

} // namespace ks::ui::win32
