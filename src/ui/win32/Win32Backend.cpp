#include "ui/win32/Win32Backend.h"

#include "ui/win32/DialogTemplate.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Gdi.h"
#include "ui/win32/InputBox.h"
#include "ui/win32/SpeedButton.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <windows.h>

// The toolkit's objects drawn with plain Win32 windows, all through the ANSI
// ("A") functions so every text stays a byte string in the ANSI code page.
//
// - A form is a top-level window of its own class with a fixed dialog frame
//   (caption bar with the close box only) and its background colour.
// - A label is a "Static" child window whose window text is the caption as
//   the program gave it (so tools and test drivers read it with WM_GETTEXT);
//   the form draws it (SS_OWNERDRAW), with every line break as one break.
// - A flat speed button is a child window of its own class whose window text
//   is its caption; it draws itself, and never takes the keyboard focus.
// - The boxes are the system message box, and an input box and a report box
//   built in memory. Their texts are shown with every line break made CR LF.

namespace ks::ui::win32 {
namespace {

constexpr int kFirstControlId = 100;

enum : WORD { kReportTextId = 102, kSizeGripId = 103 };

// ---- report box: a resizable dialog around a read-only, scrollable text

// Its size on the screen: at most this share of the work area each way.
constexpr int kReportShareNumerator = 3;
constexpr int kReportShareDenominator = 4;

RECT WorkArea()
{
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Dialog units of the box's font in pixels.
RECT DialogUnits(HWND dialog, int x, int y)
{
    RECT rect{0, 0, x, y};
    MapDialogRect(dialog, &rect);
    return rect;
}

// Text above, "OK" centred below it (clear of the size grip in the corner).
void LayOutReportBox(HWND dialog)
{
    RECT client;
    GetClientRect(dialog, &client);
    const RECT margin = DialogUnits(dialog, 7, 7);
    const RECT button = DialogUnits(dialog, 50, 14);
    const int buttonTop = client.bottom - margin.bottom - button.bottom;
    SetWindowPos(GetDlgItem(dialog, kReportTextId), nullptr, margin.right, margin.bottom,
                 client.right - 2 * margin.right, buttonTop - 2 * margin.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(GetDlgItem(dialog, IDOK), nullptr, (client.right - button.right) / 2, buttonTop,
                 button.right, button.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    const int grip = GetSystemMetrics(SM_CXVSCROLL);
    SetWindowPos(GetDlgItem(dialog, kSizeGripId), nullptr, client.right - grip,
                 client.bottom - grip, grip, grip, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog, nullptr, TRUE);
}

// As wide as a share of the work area allows, and as tall as the text needs
// up to that share; centred on the work area.
void SizeReportBox(HWND dialog)
{
    const RECT work = WorkArea();
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    int width = workWidth * kReportShareNumerator / kReportShareDenominator;
    int height = workHeight * kReportShareNumerator / kReportShareDenominator;
    SetWindowPos(dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutReportBox(dialog);

    // The edit field wraps the text at its width: its line count tells how
    // tall the text is.
    const HWND text = GetDlgItem(dialog, kReportTextId);
    TEXTMETRICA metrics{};
    {
        WindowDc dc(text, reinterpret_cast<HGDIOBJ>(SendMessageA(text, WM_GETFONT, 0, 0)));
        GetTextMetricsA(dc.Get(), &metrics);
    }
    const auto lines = static_cast<int>(SendMessageA(text, EM_GETLINECOUNT, 0, 0));
    RECT formatting{};
    SendMessageA(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
    const int needed = lines * metrics.tmHeight;
    const int shown = formatting.bottom - formatting.top;
    if (needed < shown)
        height -= shown - needed;
    height = std::max(height, static_cast<int>(DialogUnits(dialog, 0, 100).bottom));
    SetWindowPos(dialog, nullptr, work.left + (workWidth - width) / 2,
                 work.top + (workHeight - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutReportBox(dialog);
}

INT_PTR ReportBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* text = reinterpret_cast<const std::string*>(lParam);
        SetWindowTextA(dialog, Application.Title().c_str());
        const HWND edit = GetDlgItem(dialog, kReportTextId);
        // Past the edit field's usual 32,767 characters: a report has no
        // limit of its own.
        SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextA(edit, NormalizeLineBreaks(*text).c_str());
        SizeReportBox(dialog);
        // The text takes the keys, so the arrows and Page Down scroll it;
        // Enter and Esc still close the box.
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, 0);
        return FALSE; // the focus is set
    }
    case WM_SIZE: LayOutReportBox(dialog); return TRUE;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const RECT least = DialogUnits(dialog, 120, 80);
        limits->ptMinTrackSize = {least.right, least.bottom};
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        // A read-only edit field is drawn like a label, grey; the text reads
        // better on the usual white.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kReportTextId)) {
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        }
        return FALSE;
    case WM_COMMAND: {
        // "OK", Enter, Esc and the close box.
        const int command = LOWORD(wParam);
        if (command == IDOK || command == IDCANCEL) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// Whether the system message box with `text` stays on the screen. Measured
// as that box lays out its text, in the message font, but wrapped at half
// the work area's width, narrower than the box ever is, so that the estimate
// errs on the tall side. The box breaks lines between words only: a word
// wider than that (a long file name) would make it wider than the screen.
bool SystemMessageBoxFits(const std::string& text)
{
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    const RECT work = WorkArea();
    const GdiObject font(CreateFontIndirectA(&metrics.lfMessageFont));
    WindowDc screen(nullptr, font.Get());
    if (screen.Get() == nullptr)
        return false;
    const std::string shown = NormalizeLineBreaks(text);
    const int wrapWidth = (work.right - work.left) / 2;
    RECT rect{0, 0, wrapWidth, 0};
    DrawTextA(screen.Get(), shown.c_str(), TextLength(shown), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    if (rect.right > wrapWidth)
        return false;
    // Caption bar, frame, margins and the button row.
    const int pixelsPerInch = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    const int chrome = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) +
                       MulDiv(90, pixelsPerInch > 0 ? pixelsPerInch : 96, 96);
    return rect.bottom + chrome <= work.bottom - work.top;
}

// ---- the backend

class Win32Backend final : public Backend {
public:
    int PixelsPerInch() override
    {
        WindowDc screen(nullptr);
        const int pixelsPerInch = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
        return pixelsPerInch > 0 ? pixelsPerInch : 96;
    }

    TSize ScreenSize() override
    {
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }

    TSize TextExtent(const TFont& font, const std::string& text) override
    {
        const GdiObject handle(MakeFont(font));
        WindowDc screen(nullptr, handle.Get());
        const std::string normalized = NormalizeLineBreaks(text);
        RECT rect{0, 0, 0, 0};
        DrawTextA(screen.Get(), normalized.c_str(), TextLength(normalized), &rect,
                  DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    TSize OuterSize(const TForm& form) override
    {
        RECT rect{0, 0, form.ClientWidth(), form.ClientHeight()};
        AdjustWindowRectEx(&rect, kFormStyle, FALSE, kFormExStyle);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    void FormCreated(TForm& form) override
    {
        RegisterClasses();
        auto window = std::make_unique<FormWindow>(form);
        const TSize outer = OuterSize(form);
        // Made hidden, at its stored position; Run shows it.
        CreateWindowExA(kFormExStyle, kFormClass, form.Caption().c_str(), kFormStyle, form.Left(),
                        form.Top(), outer.cx, outer.cy, nullptr, nullptr, Instance(), window.get());
        if (form.handle == nullptr)
            throw std::runtime_error("Could not create the window");
        forms_[&form] = std::move(window);
    }

    void FormDestroyed(TForm& form) override
    {
        if (form.handle != nullptr)
            DestroyWindow(static_cast<HWND>(form.handle));
        forms_.erase(&form);
    }

    void FormMoved(TForm& form) override
    {
        if (form.handle != nullptr)
            SetWindowPos(static_cast<HWND>(form.handle), nullptr, form.Left(), form.Top(), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void ControlCreated(TControl& control) override
    {
        TForm& owner = control.Owner();
        const auto found = forms_.find(&owner);
        if (found == forms_.end() || owner.handle == nullptr)
            throw std::logic_error("control created before its form's window");
        FormWindow& form = *found->second;
        const auto parent = static_cast<HWND>(owner.handle);
        const auto id = reinterpret_cast<HMENU>(
            static_cast<INT_PTR>(kFirstControlId + static_cast<int>(owner.Controls().size())));

        HWND window = nullptr;
        if (control.IsButton()) {
            auto button = std::make_unique<ButtonWindow>();
            button->control = static_cast<TSpeedButton*>(&control);
            window =
                CreateWindowExA(0, kButtonClass, control.Caption().c_str(), WS_CHILD | WS_VISIBLE,
                                control.Left(), control.Top(), control.Width(), control.Height(),
                                parent, id, Instance(), button.get());
            if (window != nullptr)
                form.buttons[&control] = std::move(button);
        } else {
            window =
                CreateWindowExA(0, "Static", control.Caption().c_str(),
                                WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, control.Left(), control.Top(),
                                control.Width(), control.Height(), parent, id, Instance(), nullptr);
            if (window != nullptr) {
                SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
                SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(form.font.Get()), FALSE);
            }
        }
        if (window == nullptr)
            throw std::runtime_error("Could not create the window of " + control.Name());
        control.handle = window;
    }

    void ControlChanged(TControl& control) override
    {
        const auto window = static_cast<HWND>(control.handle);
        if (window == nullptr)
            return;
        SetWindowTextA(window, control.Caption().c_str());
        SetWindowPos(window, nullptr, control.Left(), control.Top(), control.Width(),
                     control.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window, nullptr, FALSE);
    }

    void Run(TForm& mainForm) override
    {
        const auto window = static_cast<HWND>(mainForm.handle);
        if (window == nullptr)
            return;
        mainWindow = window;
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    void DoShowMessage(const std::string& text) override
    {
        const std::string shown = NormalizeLineBreaks(text);
        MessageBoxA(Owner(), shown.c_str(), Application.Title().c_str(), MB_OK);
    }

    bool MessageFitsOnScreen(const std::string& text) override
    {
        return SystemMessageBoxFits(text);
    }

    void DoShowReport(const std::string& text) override
    {
        // In dialog units of the box's font; SizeReportBox fits it to the
        // screen and the text.
        // The modal frame keeps the caption bar free of an icon, as on the
        // other boxes; the thick frame makes it resizable all the same.
        DialogTemplate box(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 300,
                           200, "MS Shell Dlg", 8);
        box.Add(ES_LEFT | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER |
                    WS_TABSTOP | WS_GROUP,
                7, 7, 286, 160, kReportTextId, kEditAtom, "");
        box.Add(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 125, 179, 50, 14, IDOK, kButtonAtom,
                "OK");
        box.Add(SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, 290, 190, 10, 10, kSizeGripId,
                kScrollBarAtom, "");
        const INT_PTR result = DialogBoxIndirectParamA(Instance(), box.Get(), Owner(),
                                                       GuardedDialogProc<ReportBoxMessage>,
                                                       reinterpret_cast<LPARAM>(&text));
        if (result != IDOK)
            throw std::runtime_error("Could not show the report");
    }

    void DoShowError(const std::string& text) override
    {
        const std::string shown = NormalizeLineBreaks(text);
        MessageBoxA(Owner(), shown.c_str(), Application.Title().c_str(), MB_OK | MB_ICONERROR);
    }

    std::string DoInputBox(const std::string& caption, const std::string& prompt,
                           const std::string& defaultText) override
    {
        // In dialog units of the box's font; LayOutInputBox fits the prompt.
        DialogTemplate box(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 180, 65,
                           "MS Shell Dlg", 8);
        box.Add(SS_LEFT | SS_NOPREFIX, 8, 8, 164, 8, kPromptId, kStaticAtom, "");
        box.Add(ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 8, 22, 164, 14,
                kEditId, kEditAtom, "");
        box.Add(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 68, 44, 50, 14, IDOK, kButtonAtom, "OK");
        box.Add(BS_PUSHBUTTON | WS_TABSTOP, 122, 44, 50, 14, IDCANCEL, kButtonAtom, "Cancel");

        InputBoxState state{&caption, &prompt, &defaultText, {}};
        const INT_PTR result = DialogBoxIndirectParamA(Instance(), box.Get(), Owner(),
                                                       GuardedDialogProc<InputBoxMessage>,
                                                       reinterpret_cast<LPARAM>(&state));
        if (result == IDOK)
            return state.answer;
        if (result == IDCANCEL)
            return defaultText;
        throw std::runtime_error("Could not show the input box");
    }

private:
    // The boxes belong to the main window while it is on the screen, which
    // keeps it from taking input until they close.
    static HWND Owner()
    {
        const TForm* main = Application.MainForm();
        const HWND window = main != nullptr ? static_cast<HWND>(main->handle) : nullptr;
        return window != nullptr && IsWindowVisible(window) ? window : nullptr;
    }

    std::map<const TForm*, std::unique_ptr<FormWindow>> forms_;
};

} // namespace

Backend& NativeBackend()
{
    static Win32Backend backend;
    return backend;
}

} // namespace ks::ui::win32
