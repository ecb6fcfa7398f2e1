#pragma once

// Where the controls of the boxes of our own (the input box and the report
// box) go. Their layouts are stated in dialog units of the box's font: a
// quarter of its average character width across, an eighth of its height
// down, each edge mapped to pixels on its own (as the dialog manager maps a
// template), so that edges that meet in dialog units meet in pixels too. At
// every density the box's font is the system's message font at that
// density, and the layout follows from its size alone: a box moved to
// another density is laid out as one opened there.

#include "ui/Toolkit.h"

#include <vector>

namespace ks::ui {

// A font's average character width and height, in pixels.
struct DialogBaseUnits {
    int x = 4;
    int y = 8;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Dialog units in pixels, rounded half away from zero.
int DialogX(int units, DialogBaseUnits base);
int DialogY(int units, DialogBaseUnits base);
// A rectangle given in dialog units, each edge mapped.
Box DialogRect(int left, int top, int width, int height, DialogBaseUnits base);

// The input box: the prompt on top, as tall as its word-wrapped text
// (`promptHeight` pixels, measured at the prompt's width), the edit field
// below it, "Browse..." (when there is one) on the left below the field, OK
// and Cancel on the right; the client area as tall as that needs.
struct InputBoxLayout {
    TSize client;
    Box prompt, edit, browse, ok, cancel;
};
// The prompt's width, at which its text is measured.
int InputBoxPromptWidth(DialogBaseUnits base);
InputBoxLayout LayOutInputBox(DialogBaseUnits base, int promptHeight);

// The report box in a client area of a given size: the icon (when there is
// one, `icon` pixels) in the top-left corner, the text to its right down to
// the buttons, the buttons (`buttons` of them) centred along the bottom, the
// size grip (`grip` pixels square) in the bottom-right corner.
struct ReportBoxLayout {
    Box icon, text, grip;
    std::vector<Box> buttons;
};
ReportBoxLayout LayOutReportBox(TSize client, DialogBaseUnits base, TSize icon, int buttons,
                                int grip);
// The least outer size the player can make it.
TSize ReportBoxLeastSize(DialogBaseUnits base);
// The outer height it is never made smaller than to fit its text.
int ReportBoxLeastHeight(DialogBaseUnits base);

} // namespace ks::ui
