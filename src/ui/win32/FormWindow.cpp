#include "ui/win32/FormWindow.h"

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
    const HICON icon = LoadIconA(Instance(), MAKEINTRESOURCEA(kMainIconId));
    if (icon != nullptr)
        SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

LRESULT FormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* form = static_cast<FormWindow*>(create->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->form->handle = window;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    FormWindow* form = FormOf(window);
    if (form == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);

    switch (message) {
    case WM_CREATE:
        TrimSystemMenu(window);
        GiveTaskbarIcon(window);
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
        if (item->CtlType != ODT_STATIC)
            break;
        const auto* label =
            reinterpret_cast<const TControl*>(GetWindowLongPtrA(item->hwndItem, GWLP_USERDATA));
        if (label == nullptr)
            break;
        // Left-aligned, not word-wrapped; a line break starts a new line.
        DrawCaption(item->hDC, *form, item->rcItem, item->rcItem, label->Caption(),
                    DT_LEFT | DT_EXPANDTABS);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wParam),
                     static_cast<COLORREF>(form->form->Font().color));
        SetBkColor(reinterpret_cast<HDC>(wParam), static_cast<COLORREF>(form->form->Color()));
        return reinterpret_cast<LRESULT>(form->background.Get());
    case WM_ACTIVATE:
        // The handler runs once activation is complete, from the message
        // loop, so it may open modal boxes of its own.
        if (LOWORD(wParam) != WA_INACTIVE && !form->activatePending) {
            form->activatePending = true;
            PostMessageA(window, kActivateMessage, 0, 0);
        }
        break;
    case kActivateMessage:
        form->activatePending = false;
        form->form->Activate();
        return 0;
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
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// No error may unwind through the system's code that called us.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return FormMessage(window, message, wParam, lParam);
    } catch (...) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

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

void RegisterClasses()
{
    static const bool registered = [] {
        const HINSTANCE instance = Instance();
        WNDCLASSEXA form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = FormProc;
        form.hInstance = instance;
        // No class icon: any icon the window has shows in its caption bar,
        // dialog frame or not (see GiveTaskbarIcon).
        form.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
        form.lpszClassName = kFormClass;
        WNDCLASSEXA button{};
        button.cbSize = sizeof button;
        button.lpfnWndProc = ButtonProc;
        button.hInstance = instance;
        button.hCursor = form.hCursor;
        button.lpszClassName = kButtonClass;
        if (RegisterClassExA(&form) == 0 || RegisterClassExA(&button) == 0)
            throw std::runtime_error("Could not register the window classes");
        return true;
    }();
    (void)registered;
}

} // namespace ks::ui::win32
