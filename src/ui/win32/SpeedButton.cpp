#include "ui/win32/SpeedButton.h"

#include "ui/win32/FormWindow.h"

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

void PaintButton(HWND window, const ButtonWindow& button)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    const FormWindow* form = FormOf(GetParent(window));
    if (dc != nullptr && form != nullptr) {
        RECT face;
        GetClientRect(window, &face);
        // The face is the form's background; only the frame and the caption
        // are drawn, the caption one pixel lower right while pressed.
        const bool pressed = button.captured && button.inside;
        RECT text = face;
        if (pressed)
            OffsetRect(&text, 1, 1);
        DrawCaption(dc, *form, face, text, button.control->Caption(),
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (pressed)
            DrawEdge(dc, &face, BDR_SUNKENOUTER, BF_RECT);
        else if (button.hot || button.captured)
            DrawEdge(dc, &face, BDR_RAISEDINNER, BF_RECT);
    }
    EndPaint(window, &paint);
}

bool InsideClient(HWND window, LPARAM position)
{
    RECT client;
    GetClientRect(window, &client);
    const POINT point{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    return PtInRect(&client, point) != FALSE;
}

LRESULT ButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* button = reinterpret_cast<ButtonWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (button == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_ERASEBKGND: return 1; // WM_PAINT fills the whole face
    case WM_PAINT: PaintButton(window, *button); return 0;
    case WM_MOUSEMOVE:
        if (!button->hot) {
            button->hot = true;
            TrackLeave(window);
            InvalidateRect(window, nullptr, FALSE);
        }
        if (button->captured && InsideClient(window, lParam) != button->inside) {
            button->inside = !button->inside;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSELEAVE:
        button->hot = false;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // No SetFocus: a speed button never takes the keyboard focus.
        SetCapture(window);
        button->captured = true;
        button->inside = true;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP: {
        if (!button->captured)
            return 0;
        const bool click = InsideClient(window, lParam);
        button->captured = false;
        button->inside = false;
        ReleaseCapture();
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
        if (click) {
            button->control->Click();
            // The command may have run a modal box meanwhile: look again
            // whether the pointer is still over the button.
            if (IsWindow(window)) {
                button->hot = PointerOver(window);
                if (button->hot)
                    TrackLeave(window);
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (button->captured) {
            button->captured = false;
            button->inside = false;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_NCDESTROY:
        button->control->handle = nullptr;
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return ButtonMessage(window, message, wParam, lParam);
    } catch (...) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace ks::ui::win32
