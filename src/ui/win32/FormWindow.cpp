#include "ui/win32/FormWindow.h"

namespace ks::ui::win32 {

FormWindow* FormOf(HWND window)
{
    return reinterpret_cast<FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void DrawCaption(HDC dc, const FormWindow& form, const RECT& face, RECT text,
                 const std::string& caption, UINT format)
{
    FillRect(dc, &face, static_cast<HBRUSH>(form.background.Get()));
    const HGDIOBJ previous = SelectObject(dc, form.font.Get());
    SetTextColor(dc, static_cast<COLORREF>(form.form->Font().color));
    SetBkMode(dc, TRANSPARENT);
    const std::string shown = NormalizeLineBreaks(caption);
    DrawTextA(dc, shown.c_str(), TextLength(shown), &text, format | DT_NOPREFIX);
    SelectObject(dc, previous);
}

} // namespace ks::ui::win32
