#include "ui/win32/FormWindow.h"

#include "ui/win32/Dpi.h"

// clang-format off
#include <windows.h>
#include <uxtheme.h> // needs <windows.h> first
// clang-format on

#include <stdexcept>

namespace ks::ui::win32 {

HWND mainWindow = nullptr;

namespace {

constexpr WORD kMainIconId = 1; // the program file's icon (res/KSActivator.rc)
constexpr UINT kActivateMessage = WM_APP + 1;

// Shows the keyboard cues from now on and redraws the buttons that show them.
void ShowKeyboardCues(FormWindow& form, bool focus, bool accelerators)
{
    const bool changed = (focus && !form.focusCues) || (accelerators && !form.acceleratorCues);
    form.focusCues = form.focusCues || focus;
    form.acceleratorCues = form.acceleratorCues || accelerators;
    if (!changed)
        return;
    for (const auto& [control, button] : form.buttons)
        if (control->handle != nullptr)
            InvalidateRect(static_cast<HWND>(control->handle), nullptr, FALSE);
}

// "Underline access keys" in the system's settings shows the cues always.
bool CuesShowAlways()
{
    BOOL always = FALSE;
    return SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &always, 0) && always;
}

// On becoming active, the focus goes back to the child that had it, or to
// the first one Tab reaches. False when there is none.
bool RestoreFocus(HWND window, FormWindow& form)
{
    HWND target = form.focus;
    if (target == nullptr || !IsWindow(target) || !IsChild(window, target) ||
        !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = GetNextDlgTabItem(window, nullptr, FALSE);
    if (target == nullptr)
        return false;
    SetFocus(target);
    return true;
}

void TrimSystemMenu(HWND window)
{
    // A fixed dialog frame: the system menu offers only Move and Close.
    const HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return;
    for (const UINT command : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
        DeleteMenu(menu, command, MF_BYCOMMAND);
}

// The taskbar and the task switcher show the window's icon, but so does its
// caption bar, dialog frame or not. Where the theme can be told to leave the
// caption's icon out, the window gets the program's icon; elsewhere (the
// classic look, Wine) it gets none, and the frame stays without an icon.
void GiveTaskbarIcon(HWND window)
{
    WTA_OPTIONS options{WTNCA_NODRAWICON, WTNCA_NODRAWICON};
    if (FAILED(SetWindowThemeAttribute(window, WTA_NONCLIENT, &options, sizeof options)))
        return;
    const HICON icon = LoadIconW(Instance(), MAKEINTRESOURCEW(kMainIconId));
    if (icon != nullptr)
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

LRESULT FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* form = static_cast<FormWindow*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->form->handle = window;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    FormWindow* form = FormOf(window);
    if (form == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);

    switch (message) {
    case WM_CREATE:
        TrimSystemMenu(window);
        GiveTaskbarIcon(window);
        if (CuesShowAlways())
            ShowKeyboardCues(*form, true, true);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client,
                 static_cast<HBRUSH>(form->background.Get()));
        return 1;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType == ODT_BUTTON) {
            const ButtonWindow* button = ButtonOf(item->hwndItem);
            if (button == nullptr)
                break;
            DrawButton(*item, *form, *button);
            return TRUE;
        }
        if (item->CtlType != ODT_STATIC)
            break;
        const auto* label =
            reinterpret_cast<const TControl*>(GetWindowLongPtrW(item->hwndItem, GWLP_USERDATA));
        if (label == nullptr)
            break;
        // Left-aligned, not word-wrapped; a line break starts a new line.
        DrawCaption(item->hDC, *form, item->rcItem, item->rcItem, label->Caption(),
                    DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
        return TRUE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            const auto child = reinterpret_cast<HWND>(lParam);
            if (ButtonWindow* button = ButtonOf(child);
                button != nullptr && IsChild(window, child)) {
                ButtonClicked(child, *button);
                return 0;
            }
        }
        break;
    case WM_CTLCOLORBTN:
        // What a button fills its face with before it is drawn.
        return reinterpret_cast<LRESULT>(form->background.Get());
    case WM_UPDATEUISTATE:
        // The system's word to show the cues is followed; one to hide them
        // is not: it would hide the focus mark from someone on the keyboard
        // (before the first key they are hidden anyway).
        if (LOWORD(wParam) == UIS_CLEAR)
            ShowKeyboardCues(*form, (HIWORD(wParam) & UISF_HIDEFOCUS) != 0,
                             (HIWORD(wParam) & UISF_HIDEACCEL) != 0);
        break;
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wParam),
                     static_cast<COLORREF>(form->form->Font().color));
        SetBkColor(reinterpret_cast<HDC>(wParam), static_cast<COLORREF>(form->form->Color()));
        return reinterpret_cast<LRESULT>(form->background.Get());
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Kept for when the form is active again (a box closes, say).
            const HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus))
                form->focus = focus;
            break;
        }
        // The handler runs once activation is complete, from the message
        // loop, so it may open modal boxes of its own.
        if (!form->activatePending) {
            form->activatePending = true;
            PostMessageW(window, kActivateMessage, 0, 0);
        }
        // The system would give the focus to the form itself.
        if (HIWORD(wParam) == 0 && RestoreFocus(window, *form))
            return 0;
        break;
    case kActivateMessage:
        form->activatePending = false;
        form->form->Activate();
        return 0;
    case kGetDpiScaledSizeMessage: {
        // The size the layout has at the new density, for the rectangle
        // WM_DPICHANGED suggests.
        const auto dpi = static_cast<UINT>(wParam);
        const TSize client = form->form->ClientSizeAt(static_cast<int>(dpi));
        *reinterpret_cast<SIZE*>(lParam) =
            OuterSizeForDpi({client.cx, client.cy}, kFormStyle, kFormExStyle, dpi);
        return TRUE;
    }
    case kDpiChangedMessage: {
        // Another monitor, or another scale: laid out as the layout has it
        // there (the font made again at that density), in the rectangle
        // Windows suggests.
        form->form->SetPixelsPerInch(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_CLOSE:
        // The close box, Alt+F4 or another program's WM_CLOSE while a
        // command runs: the window closes once its last box is answered.
        if (!form->form->MayCloseNow())
            return 0;
        break;
    case WM_DESTROY:
        // Closing the main window ends the program, with no question.
        if (window == mainWindow) {
            mainWindow = nullptr;
            PostQuitMessage(0);
        }
        return 0;
    case WM_NCDESTROY:
        for (TControl* control : form->form->Controls())
            control->handle = nullptr;
        form->form->handle = nullptr;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// No error may unwind through the system's code that called us.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return FormMessage(window, message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

FormWindow* FormOf(HWND window)
{
    return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void DrawCaption(HDC dc, const FormWindow& form, const RECT& face, RECT text,
                 const std::string& caption, UINT format)
{
    FillRect(dc, &face, static_cast<HBRUSH>(form.background.Get()));
    const HGDIOBJ previous = SelectObject(dc, form.font.Get());
    SetTextColor(dc, static_cast<COLORREF>(form.form->Font().color));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring shown = Wide(NormalizeLineBreaks(caption));
    DrawTextW(dc, shown.c_str(), TextLength(shown), &text, format);
    SelectObject(dc, previous);
}

bool FormKeyboardMessage(HWND window, MSG& message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST ||
        (message.hwnd != window && !IsChild(window, message.hwnd)))
        return false;
    if (FormWindow* form = FormOf(window); form != nullptr) {
        // Any key shows where the focus is; Alt shows the access keys too.
        if (message.message == WM_KEYDOWN)
            ShowKeyboardCues(*form, true, false);
        else if (message.message == WM_SYSKEYDOWN)
            ShowKeyboardCues(*form, true, true);
    }
    return IsDialogMessageW(window, &message) != FALSE;
}

bool DroppedWhileBusy(const MSG& message)
{
    if (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST)
        return true;
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST)
        return false;
    // Alt+F4 only asks the window to close.
    return message.message != WM_SYSKEYDOWN || message.wParam != VK_F4;
}

void RegisterClasses()
{
    static const bool registered = [] {
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = FormProc;
        form.hInstance = Instance();
        // No class icon: any icon the window has shows in its caption bar,
        // dialog frame or not (see GiveTaskbarIcon).
        form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        form.lpszClassName = kFormClass;
        if (RegisterClassExW(&form) == 0)
            throw std::runtime_error("Could not register the window class");
        return true;
    }();
    (void)registered;
}

} // namespace ks::ui::win32
