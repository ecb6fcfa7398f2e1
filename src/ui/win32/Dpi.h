#pragma once

// Pixel densities per monitor. The program is aware of each monitor's
// density (its manifest), so every window and box lays itself out at the
// density of the monitor it is on, and again when it moves to another one
// or the player changes the scale (WM_DPICHANGED). The calls that know a
// window's or a monitor's density came after Windows 7: they are looked up
// in user32 at run time, and on a Windows without them the density is the
// system's, the one every window has there.

#include "ui/BoxLayout.h"
#include "ui/win32/Gdi.h"

#include <windows.h>

namespace ks::ui::win32 {

inline constexpr UINT kDesignDpi = 96;

// Sent to a top-level window before WM_DPICHANGED: lParam is a SIZE the
// window may set to its outer size at the new density (wParam), for the
// rectangle WM_DPICHANGED suggests; TRUE when it did.
inline constexpr UINT kGetDpiScaledSizeMessage = 0x02E4;
// wParam's high word the new density, lParam the suggested outer RECT.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// The density of the screen as the system reports it to every program.
UINT SystemDpi();
// The density of the monitor the window is on.
UINT WindowDpi(HWND window);
// GetSystemMetrics at a density.
int MetricForDpi(int index, UINT dpi);
// The outer size of a window of these styles with this client size, at a
// density (frame and caption bar as Windows draws them there).
SIZE OuterSizeForDpi(SIZE client, DWORD style, DWORD exStyle, UINT dpi);
// The system's message font (the one its message boxes show their text in)
// at a density.
LOGFONTW MessageFontForDpi(UINT dpi);
// Keeps the dialog manager from scaling a box of our own on a density
// change: it lays itself out again, in its own font.
void KeepDialogLayoutOurs(HWND dialog);

// The font of a box of our own at a density: the message font there, so
// that the box reads as the system's boxes beside it do, and its dialog base
// units, in which the box's layout is stated (ui/BoxLayout.h).
class BoxFont {
public:
    explicit BoxFont(UINT dpi);
    HFONT Get() const { return static_cast<HFONT>(font_.Get()); }
    UINT Dpi() const { return dpi_; }
    DialogBaseUnits Base() const { return base_; }
    // The height of one line of text.
    int LineHeight() const { return lineHeight_; }
    // Gives it to each control of the box.
    void ApplyTo(HWND dialog) const;

private:
    UINT dpi_;
    GdiObject font_;
    DialogBaseUnits base_;
    int lineHeight_ = 0;
};

} // namespace ks::ui::win32
