#include "ui/win32/SpeedButton.h"

#include "ui/win32/FormWindow.h"
#include "ui/win32/Gdi.h"

namespace ks::ui::win32 {
namespace {

bool PointerOver(HWND window)
{
    POINT point;
    return GetCursorPos(&point) && WindowFromPoint(point) == window;
}

void TrackLeave(HWND window)
{
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    TrackMouseEvent(&track);
}

// The standard dotted focus rectangle, drawn in the caption's colour: the
// system's DrawFocusRect inverts what is below, which on a black face shows
// in one system and not in another.
void DrawFocusMark(HDC dc, const RECT& mark, COLORREF color)
{
    LOGBRUSH brush{BS_SOLID, color, 0};
    const GdiObject pen(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr));
    if (pen.Get() == nullptr)
        return;
    const HGDIOBJ previousPen = SelectObject(dc, pen.Get());
    const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, mark.left, mark.top, mark.right, mark.bottom);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
}

// A key's first WM_KEYDOWN, not one the key's repeat sends while held.
bool FirstPress(LPARAM flags)
{
    constexpr LPARAM kWasDown = 1 << 30;
    return (flags & kWasDown) == 0;
}

LRESULT ButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ButtonWindow& button)
{
    switch (message) {
    case WM_ERASEBKGND: return 1; // the form's drawing fills the whole face
    case WM_MOUSEMOVE:
        if (!button.hot) {
            button.hot = true;
            TrackLeave(window);
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        button.hot = false;
        InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_LBUTTONDBLCLK:
        // An owner-drawn button would only report a double click: the second
        // click of a quick pair presses it again, as the first did.
        return CallWindowProcW(button.systemProc, window, WM_LBUTTONDOWN, wParam, lParam);
    case WM_GETDLGCODE: {
        // A push button leaves Enter to the dialog's default button; this one
        // takes it, and is pressed at once.
        const LRESULT code = CallWindowProcW(button.systemProc, window, message, wParam, lParam);
        const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
        if (keyMessage != nullptr && keyMessage->message == WM_KEYDOWN &&
            keyMessage->wParam == VK_RETURN)
            return code | DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        // Not while the mouse or Space holds the button down.
        if (wParam == VK_RETURN && FirstPress(lParam) && GetCapture() != window) {
            SendMessageW(GetParent(window), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                         reinterpret_cast<LPARAM>(window));
            return 0;
        }
        break;
    default: break;
    }
    return CallWindowProcW(button.systemProc, window, message, wParam, lParam);
}

// No error may unwind through the system's code that called us.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ButtonWindow* button = ButtonOf(window);
    if (button == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC systemProc = button->systemProc;
    if (message == WM_NCDESTROY) {
        button->control->handle = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc));
        return CallWindowProcW(systemProc, window, message, wParam, lParam);
    }
    try {
        return ButtonMessage(window, message, wParam, lParam, *button);
    } catch (...) {
        return CallWindowProcW(systemProc, window, message, wParam, lParam);
    }
}

} // namespace

HWND CreateButtonWindow(ButtonWindow& button, HWND parent, HMENU id)
{
    const TSpeedButton& control = *button.control;
    const HWND window = CreateWindowExW(0, L"Button", Wide(control.Caption()).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                                        control.Left(), control.Top(), control.Width(),
                                        control.Height(), parent, id, Instance(), nullptr);
    if (window == nullptr)
        return nullptr;
    button.systemProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&button));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc));
    return window;
}

ButtonWindow* ButtonOf(HWND window)
{
    if (window == nullptr ||
        GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&ButtonProc))
        return nullptr;
    return reinterpret_cast<ButtonWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void DrawButton(const DRAWITEMSTRUCT& item, const FormWindow& form, const ButtonWindow& button)
{
    const HDC dc = item.hDC;
    const RECT& face = item.rcItem;
    // The face is the form's background; only the frame and the caption are
    // drawn, the caption one pixel lower right while pressed. The access
    // key's underline shows once the keyboard cues do. (Wine's DrawText
    // underlines it even with DT_HIDEPREFIX: the caption goes without it.)
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    RECT text = face;
    if (pressed)
        OffsetRect(&text, 1, 1);
    const std::string& caption = button.control->Caption();
    constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (form.acceleratorCues)
        DrawCaption(dc, form, face, text, caption, kCentred);
    else
        DrawCaption(dc, form, face, text, WithoutAccessKey(caption), kCentred | DT_NOPREFIX);
    RECT frame = face;
    if (pressed)
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
    else if (button.hot || GetCapture() == item.hwndItem)
        DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);
    if ((item.itemState & ODS_FOCUS) != 0 && form.focusCues) {
        RECT mark = face;
        const int inset = form.form->Scaled(3);
        InflateRect(&mark, -inset, -inset);
        DrawFocusMark(dc, mark, static_cast<COLORREF>(form.form->Font().color));
    }
}

void ButtonClicked(HWND window, ButtonWindow& button)
{
    button.control->Click();
    // The command may have run a modal box meanwhile: look again whether
    // the pointer is still over the button.
    if (IsWindow(window) && ButtonOf(window) == &button) {
        button.hot = PointerOver(window);
        if (button.hot)
            TrackLeave(window);
        InvalidateRect(window, nullptr, FALSE);
    }
}

} // namespace ks::ui::win32
