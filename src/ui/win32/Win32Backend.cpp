#include "ui/win32/Win32Backend.h"

#include "ui/win32/Dpi.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/Gdi.h"
#include "ui/win32/InputBox.h"
#include "ui/win32/ReportBox.h"
#include "ui/win32/SpeedButton.h"

#include <array>
#include <commctrl.h>
#include <map>
#include <memory>
#include <shellapi.h>
#include <stdexcept>
#include <string>
#include <windows.h>

// The toolkit's objects drawn with plain Win32 windows, all through the wide
// ("W") functions: every text, UTF-8 in the program, goes to the system in
// UTF-16 (Gdi.h), so any name shows as it is, whatever the ANSI code page.
//
// - A form is a top-level window of its own class with a fixed dialog frame
//   (caption bar with the close box only) and its background colour
//   (FormWindow.*).
// - A label is a "Static" child window whose window text is the caption as
//   the program gave it (so tools and test drivers read it with WM_GETTEXT);
//   the form draws it (SS_OWNERDRAW), with every line break as one break, and
//   it has no access key (SS_NOPREFIX).
// - A flat speed button is a "Button" child window (BS_OWNERDRAW) whose window
//   text is its caption, "&" before the access key included; the form draws
//   it flat, and it takes the keyboard focus and keys as a push button does
//   (SpeedButton.*). The message loop passes the form's keys through
//   IsDialogMessage, which moves the focus with Tab and finds access keys.
// - The boxes are the system message box, and an input box and a report box
//   built in memory (DialogTemplate.h, InputBox.*, ReportBox.*). Their texts
//   are shown with every line break made CR LF. An error shows the error
//   icon in whichever of the message box and the report box it fits.
//
// - While a command runs (an event handler, outside its boxes, whose modal
//   loops serve the windows themselves), the file system's progress lets the
//   windows respond: KeepResponding takes the messages waiting, at most every
//   kResponseIntervalMs, drops the form's mouse and keyboard input but Alt+F4
//   (DroppedWhileBusy) and dispatches the rest: paints, non-client clicks
//   (the close box, a drag by the caption bar), messages other programs send.
//   A close asked for meanwhile waits for the end of the command.
//
// The backend here creates those windows and opens the boxes for the toolkit,
// and runs the message loop; Gdi.* has the helpers they all draw and measure
// with.

namespace ks::ui::win32 {
namespace {

constexpr int kFirstControlId = 100;
// While a command runs, its windows respond this often: each time a
// PeekMessage (Windows takes a window as hung after five seconds without
// one), repainting and taking a close asked for; and at most this many
// messages at a time, so that a stream of them does not hold the command up.
constexpr ULONGLONG kResponseIntervalMs = 25;
constexpr int kMessagesPerResponse = 64;

class Win32Backend final : public Backend {
public:
    Win32Backend()
    {
        // The manifest binds version 6 of the common controls, whose themed
        // buttons, edit fields and size grip the boxes show: registered
        // before the first box opens, as that version expects.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
    }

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
        const std::wstring normalized = Wide(NormalizeLineBreaks(text));
        RECT rect{0, 0, 0, 0};
        DrawTextW(screen.Get(), normalized.c_str(), TextLength(normalized), &rect,
                  DT_CALCRECT | DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    TSize OuterSize(const TForm& form) override
    {
        const SIZE outer = OuterSizeForDpi({form.ClientWidth(), form.ClientHeight()}, kFormStyle,
                                           kFormExStyle, static_cast<UINT>(form.PixelsPerInch()));
        return {outer.cx, outer.cy};
    }

    void FormCreated(TForm& form) override
    {
        RegisterClasses();
        auto window = std::make_unique<FormWindow>(form);
        const TSize outer = OuterSize(form);
        // Made hidden, at its stored position; Run shows it.
        CreateWindowExW(kFormExStyle, kFormClass, Wide(form.Caption()).c_str(), kFormStyle,
                        form.Left(), form.Top(), outer.cx, outer.cy, nullptr, nullptr, Instance(),
                        window.get());
        if (form.handle == nullptr)
            throw std::runtime_error("Could not create the window");
        forms_[&form] = std::move(window);
        // Made on a monitor of another density than the system's (the
        // player changed the scale since signing in): laid out for that one.
        const auto handle = static_cast<HWND>(form.handle);
        if (const UINT dpi = WindowDpi(handle); static_cast<int>(dpi) != form.PixelsPerInch()) {
            form.SetPixelsPerInch(static_cast<int>(dpi));
            const TSize size = OuterSize(form);
            SetWindowPos(handle, nullptr, 0, 0, size.cx, size.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    void FormRescaled(TForm& form) override
    {
        const auto found = forms_.find(&form);
        if (found == forms_.end())
            return;
        FormWindow& window = *found->second;
        window.font.Reset(MakeFont(form.Font()));
        for (TControl* control : form.Controls()) {
            const auto child = static_cast<HWND>(control->handle);
            if (child == nullptr)
                continue;
            if (!control->IsButton())
                SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(window.font.Get()), FALSE);
            SetWindowPos(child, nullptr, control->Left(), control->Top(), control->Width(),
                         control->Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (form.handle != nullptr)
            InvalidateRect(static_cast<HWND>(form.handle), nullptr, TRUE);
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

    void CloseForm(TForm& form) override
    {
        if (form.handle != nullptr)
            PostMessageW(static_cast<HWND>(form.handle), WM_CLOSE, 0, 0);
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
            window = CreateButtonWindow(*button, parent, id);
            if (window != nullptr)
                form.buttons[&control] = std::move(button);
        } else {
            window = CreateWindowExW(0, L"Static", Wide(control.Caption()).c_str(),
                                     WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOPREFIX,
                                     control.Left(), control.Top(), control.Width(),
                                     control.Height(), parent, id, Instance(), nullptr);
            if (window != nullptr) {
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
                SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(form.font.Get()), FALSE);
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
        SetWindowTextW(window, Wide(control.Caption()).c_str());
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
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (FormKeyboardMessage(window, message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    void KeepResponding() override
    {
        const ULONGLONG now = GetTickCount64();
        if (now - lastResponse_ < kResponseIntervalMs)
            return;
        lastResponse_ = now;
        MSG message;
        for (int count = 0;
             count < kMessagesPerResponse && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
             ++count) {
            if (message.message == WM_QUIT) {
                // For the message loop, once the command has ended.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            if (!DroppedWhileBusy(message))
                DispatchMessageW(&message);
        }
    }

    void DoShowMessage(const std::string& text, BoxIcon icon) override
    {
        MessageBoxW(Owner(), Wide(NormalizeLineBreaks(text)).c_str(),
                    Wide(Application.Title()).c_str(),
                    MB_OK | (icon == BoxIcon::Error ? MB_ICONERROR : 0));
    }

    bool MessageFitsOnScreen(const std::string& text) override
    {
        return SystemMessageBoxFits(text);
    }

    void DoShowReport(const std::string& text, BoxIcon icon) override
    {
        ShowReportBox(Owner(), text, icon);
    }

    std::string DoInputBox(const std::string& caption, const std::string& prompt,
                           const std::string& defaultText) override
    {
        return ShowInputBox(Owner(), caption, prompt, defaultText);
    }

    std::optional<std::string> DoAskFolder(const std::string& caption, const std::string& prompt,
                                           const std::string& text) override
    {
        return ShowFolderBox(Owner(), caption, prompt, text);
    }

    bool DoAskYesNo(const std::string& text, BoxIcon icon) override
    {
        // A question of many lines (a long list of files) would run off the
        // screen, its buttons with it: the report box asks it then.
        if (ShownLineCount(text) > kMessageBoxLines || !SystemMessageBoxFits(text))
            return AskInReportBox(Owner(), text, icon);
        return MessageBoxW(Owner(), Wide(NormalizeLineBreaks(text)).c_str(),
                           Wide(Application.Title()).c_str(),
                           MB_YESNO | (icon == BoxIcon::Error ? MB_ICONERROR : MB_ICONQUESTION)) ==
               IDYES;
    }

    bool RunningAsAdministrator() override
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;
        TOKEN_ELEVATION elevation{};
        DWORD size = 0;
        const bool elevated =
            GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
            elevation.TokenIsElevated != 0;
        CloseHandle(token);
        return elevated;
    }

    bool StartAsAdministrator(const std::string& arguments) override
    {
        std::array<wchar_t, MAX_PATH> program{};
        std::array<wchar_t, MAX_PATH> folder{};
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), MAX_PATH);
        if (length == 0 || length >= MAX_PATH || GetCurrentDirectoryW(MAX_PATH, folder.data()) == 0)
            return false;
        const std::wstring parameters = Wide(arguments);
        SHELLEXECUTEINFOW start{};
        start.cbSize = sizeof start;
        start.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
        start.hwnd = Owner();
        start.lpVerb = L"runas";
        start.lpFile = program.data();
        start.lpParameters = parameters.c_str();
        start.lpDirectory = folder.data();
        start.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&start))
            return false;
        administrator_ = start.hProcess;
        return true;
    }

    int WaitForAdministrator() override
    {
        if (administrator_ == nullptr)
            return -1;
        DWORD code = 0;
        WaitForSingleObject(administrator_, INFINITE);
        const bool known = GetExitCodeProcess(administrator_, &code) != FALSE;
        CloseHandle(administrator_);
        administrator_ = nullptr;
        return known ? static_cast<int>(code) : -1;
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
    HANDLE administrator_ = nullptr; // the program started as administrator
    ULONGLONG lastResponse_ = 0;     // GetTickCount64 when the windows last responded
};

} // namespace

Backend& NativeBackend()
{
    static Win32Backend backend;
    return backend;
}

std::u16string ProgramCommandLine()
{
    const wchar_t* line = GetCommandLineW();
    return line == nullptr ? u"" : std::u16string(reinterpret_cast<const char16_t*>(line));
}

} // namespace ks::ui::win32
