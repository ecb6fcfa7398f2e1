#include "ui/win32/ReportBox.h"

#include "ui/BoxLayout.h"
#include "ui/Toolkit.h"
#include "ui/win32/DialogTemplate.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/Gdi.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ks::ui::win32 {
namespace {

// The ids in the box's template of the text, the size grip and the icon (an
// error's only); the end-to-end driver finds the text by its id.
enum : WORD { kReportTextId = 102, kSizeGripId = 103, kIconId = 104 };

// Wine's edit field takes time that grows with the square of a line's
// length to wrap it (25 s for a line of 100,000 characters, which a damaged
// KSinfo.dat can put in a report): a text with a longer line than this is
// not wrapped but scrolls sideways too.
constexpr std::size_t kLongestWrappedLine = 2000;

// The system's error and question icons (IDI_ERROR, IDI_QUESTION).
const wchar_t* const kErrorIcon = MAKEINTRESOURCEW(32513);
const wchar_t* const kQuestionIcon = MAKEINTRESOURCEW(32514);

// What WM_INITDIALOG brings.
struct ReportBoxSetup {
    const std::wstring& text; // line breaks made CR LF
    BoxIcon icon;
    bool question; // "Yes" and "No" instead of "OK"
};

// The box while it is open: the font and the icon at its density, and
// whether the player has sized it.
struct ReportBoxState {
    const ReportBoxSetup* setup = nullptr;
    std::unique_ptr<BoxFont> font;
    HICON icon = nullptr;
    bool sizedByPlayer = false;
    ~ReportBoxState()
    {
        if (icon != nullptr)
            DestroyIcon(icon);
    }
};

ReportBoxState& StateOf(HWND dialog)
{
    return *reinterpret_cast<ReportBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The buttons below the text, left to right, as the box has them.
std::vector<HWND> ButtonsOf(HWND dialog)
{
    std::vector<HWND> buttons;
    for (const int id : {IDOK, IDYES, IDNO})
        if (const HWND button = GetDlgItem(dialog, id))
            buttons.push_back(button);
    return buttons;
}

// In UTF-16 units, as the edit field counts its characters.
bool HasLineLongerThan(std::wstring_view text, std::size_t limit)
{
    std::size_t lineStart = 0;
    for (std::size_t at = text.find(L"\r\n"); at != std::wstring_view::npos;
         at = text.find(L"\r\n", lineStart)) {
        if (at - lineStart > limit)
            return true;
        lineStart = at + 2;
    }
    return text.size() - lineStart > limit;
}

// Its size on the screen: at most this share of the work area each way.
constexpr int kReportShareNumerator = 3;
constexpr int kReportShareDenominator = 4;

// The primary monitor's work area.
RECT WorkArea()
{
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// The work area of the monitor a window is on.
RECT WorkAreaOf(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return monitor.rcWork;
    return WorkArea();
}

TSize IconSize(HWND dialog, UINT dpi)
{
    if (GetDlgItem(dialog, kIconId) == nullptr)
        return {0, 0};
    return {MetricForDpi(SM_CXICON, dpi), MetricForDpi(SM_CYICON, dpi)};
}

// The layout in a client area, in a font.
ReportBoxLayout LayoutIn(HWND dialog, TSize client, const BoxFont& font)
{
    return LayOutReportBox(client, font.Base(), IconSize(dialog, font.Dpi()),
                           static_cast<int>(ButtonsOf(dialog).size()),
                           MetricForDpi(SM_CXVSCROLL, font.Dpi()));
}

// The outer size of the frame around a client area at a density.
SIZE FrameSize(HWND dialog, UINT dpi)
{
    return OuterSizeForDpi({0, 0}, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)), dpi);
}

// Text above, the buttons centred below it (clear of the size grip in the
// corner); an icon to the left of the text, at its top, as the message box
// has it.
void PlaceControls(HWND dialog)
{
    const ReportBoxState& state = StateOf(dialog);
    if (state.font == nullptr)
        return;
    RECT client;
    GetClientRect(dialog, &client);
    const ReportBoxLayout layout = LayoutIn(dialog, {client.right, client.bottom}, *state.font);
    const auto place = [](HWND window, const Box& box) {
        SetWindowPos(window, nullptr, box.left, box.top, box.Width(), box.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    if (const HWND icon = GetDlgItem(dialog, kIconId))
        place(icon, layout.icon);
    place(GetDlgItem(dialog, kReportTextId), layout.text);
    const std::vector<HWND> buttons = ButtonsOf(dialog);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        place(buttons[i], layout.buttons[i]);
    place(GetDlgItem(dialog, kSizeGripId), layout.grip);
    InvalidateRect(dialog, nullptr, TRUE);
}

// The box's outer size in a font on a work area: as wide as a share of the
// work area allows, and as tall as the text needs up to that share. `edit`
// holds the text, in the text's place at that share; its lines tell how tall
// the text is once wrapped at its width.
SIZE FittedSize(HWND dialog, HWND edit, const BoxFont& font, const RECT& work)
{
    const int width = (work.right - work.left) * kReportShareNumerator / kReportShareDenominator;
    int height = (work.bottom - work.top) * kReportShareNumerator / kReportShareDenominator;
    const SIZE frame = FrameSize(dialog, font.Dpi());
    const ReportBoxLayout layout = LayoutIn(dialog, {width - frame.cx, height - frame.cy}, font);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    SetWindowPos(edit, nullptr, layout.text.left, layout.text.top, layout.text.Width(),
                 layout.text.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    const auto lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    RECT formatting{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
    const int needed = lines * font.LineHeight();
    const int shown = formatting.bottom - formatting.top;
    if (needed < shown)
        height -= shown - needed;
    height = std::max(height, ReportBoxLeastHeight(font.Base()));
    return {width, height};
}

// The size the box has at a density, measured on a hidden copy of its text
// field, which wraps the text as the field does.
SIZE FittedSizeAt(HWND dialog, UINT dpi)
{
    const HWND text = GetDlgItem(dialog, kReportTextId);
    const auto style = static_cast<DWORD>(GetWindowLongW(text, GWL_STYLE)) & ~WS_VISIBLE;
    const HWND copy =
        CreateWindowExW(static_cast<DWORD>(GetWindowLongW(text, GWL_EXSTYLE)), L"Edit", L"", style,
                        0, 0, 0, 0, dialog, nullptr, Instance(), nullptr);
    if (copy == nullptr)
        return {0, 0};
    SendMessageW(copy, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(copy, StateOf(dialog).setup->text.c_str());
    const BoxFont font(dpi);
    const SIZE size = FittedSize(dialog, copy, font, WorkAreaOf(dialog));
    DestroyWindow(copy);
    return size;
}

// The error's or the question's icon, as large as the density has icons.
void LoadBoxIcon(HWND dialog, ReportBoxState& state)
{
    const ReportBoxSetup& setup = *state.setup;
    if (setup.icon != BoxIcon::Error && !setup.question)
        return;
    const TSize size = IconSize(dialog, state.font->Dpi());
    // The system's own icon in the size asked for (its images come in several
    // sizes; the nearest is scaled), the box's to destroy.
    const auto icon = static_cast<HICON>(
        LoadImageW(nullptr, setup.icon == BoxIcon::Error ? kErrorIcon : kQuestionIcon, IMAGE_ICON,
                   size.cx, size.cy, 0));
    SendDlgItemMessageW(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    if (state.icon != nullptr)
        DestroyIcon(state.icon);
    state.icon = icon;
}

// Opens at the density of its monitor, centred on its work area.
void SizeReportBox(HWND dialog, ReportBoxState& state)
{
    state.font = std::make_unique<BoxFont>(WindowDpi(dialog));
    state.font->ApplyTo(dialog);
    LoadBoxIcon(dialog, state);
    const RECT work = WorkAreaOf(dialog);
    const SIZE size = FittedSize(dialog, GetDlgItem(dialog, kReportTextId), *state.font, work);
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - size.cx) / 2,
                 work.top + (work.bottom - work.top - size.cy) / 2, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControls(dialog);
}

// At another density: the font, the icon and the layout there, in the
// rectangle Windows suggests.
void ChangeDpi(HWND dialog, ReportBoxState& state, UINT dpi, const RECT& suggested)
{
    auto font = std::make_unique<BoxFont>(dpi);
    font->ApplyTo(dialog);
    state.font = std::move(font);
    LoadBoxIcon(dialog, state);
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControls(dialog);
}

// The report's text field with Ctrl+A of its own: the multi-line edit field
// of older Windows (7 among them) takes no Ctrl+A, nor does the dialog, and a
// player asking for help selects the whole report, then copies it with
// Ctrl+C, which the field handles itself. The field's own procedure is kept
// in its user data.
LRESULT CALLBACK ReportTextMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_USERDATA));
    // Ctrl with Alt is AltGr on many keyboards: a character, not a command.
    const bool ctrlAlone = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
    if (message == WM_KEYDOWN && wParam == 'A' && ctrlAlone) {
        // The text stays where the player has scrolled it: Wine's field
        // scrolls to the caret at the selection's end.
        const auto top = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_LINESCROLL, 0,
                     top - SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
        return 0;
    }
    // The control character that Ctrl+A types, at which a read-only field
    // beeps.
    if (message == WM_CHAR && wParam == 0x01)
        return 0;
    return CallWindowProcW(own, edit, message, wParam, lParam);
}

// The box's dialog procedure; WM_INITDIALOG brings a ReportBoxSetup.
INT_PTR ReportBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto& state = *reinterpret_cast<ReportBoxState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        KeepDialogLayoutOurs(dialog);
        const ReportBoxSetup& setup = *state.setup;
        SetWindowTextW(dialog, Wide(Application.Title()).c_str());
        // The sound the system's error box makes.
        if (setup.icon == BoxIcon::Error)
            MessageBeep(MB_ICONERROR);
        if (setup.question)
            SendMessageW(dialog, DM_SETDEFID, IDYES, 0);
        const HWND edit = GetDlgItem(dialog, kReportTextId);
        // Past the edit field's usual 32,767 characters: a report has no
        // limit of its own.
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextW(edit, setup.text.c_str());
        TakeSelectAllKey(edit);
        SizeReportBox(dialog, state);
        // The text takes the keys, so the arrows and Page Down scroll it;
        // Enter (the default button) and Esc still close the box.
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, 0);
        return FALSE; // the focus is set
    }
    case WM_SIZE:
        if (GetWindowLongPtrW(dialog, DWLP_USER) != 0)
            PlaceControls(dialog);
        return TRUE;
    case WM_SIZING: StateOf(dialog).sizedByPlayer = true; return FALSE;
    case WM_GETMINMAXINFO: {
        if (GetWindowLongPtrW(dialog, DWLP_USER) == 0 || StateOf(dialog).font == nullptr)
            return FALSE;
        const TSize least = ReportBoxLeastSize(StateOf(dialog).font->Base());
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
        return TRUE;
    }
    case kGetDpiScaledSizeMessage: {
        // A box the player has sized keeps that size, scaled as Windows
        // scales it; otherwise the size the rules give at the new density.
        if (StateOf(dialog).sizedByPlayer)
            return FALSE;
        const SIZE size = FittedSizeAt(dialog, static_cast<UINT>(wParam));
        if (size.cx <= 0)
            return FALSE;
        *reinterpret_cast<SIZE*>(lParam) = size;
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case kDpiChangedMessage:
        ChangeDpi(dialog, StateOf(dialog), HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return TRUE;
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
        // "OK", "Yes", "No", Enter, Esc and the close box; Esc and the close
        // box answer a question's "No", which changes the least.
        const int command = LOWORD(wParam);
        const bool question = GetDlgItem(dialog, IDYES) != nullptr;
        if (command == IDOK || command == IDYES || command == IDNO) {
            EndDialog(dialog, command);
            return TRUE;
        }
        if (command == IDCANCEL) {
            EndDialog(dialog, question ? IDNO : IDOK);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// Shows the box; answers the id of the button that closed it.
INT_PTR RunReportBox(HWND owner, const std::string& text, BoxIcon icon, bool question)
{
    const std::wstring shown = Wide(NormalizeLineBreaks(text));
    const DWORD unwrapped =
        HasLineLongerThan(shown, kLongestWrappedLine) ? ES_AUTOHSCROLL | WS_HSCROLL : 0;
    // In dialog units of the template's font; SizeReportBox fits it to the
    // screen and the text, in the message font (ui/BoxLayout.h). The modal frame keeps the caption
    // bar free of an icon, as on the other boxes; the thick frame makes it resizable all the same.
    DialogTemplate box(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 300, 200,
                       L"MS Shell Dlg", 8);
    box.Add(ES_LEFT | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | unwrapped |
                WS_BORDER | WS_TABSTOP | WS_GROUP,
            7, 7, 286, 160, kReportTextId, kEditAtom, L"");
    // Placed by PlaceControls.
    if (question) {
        box.Add(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 93, 179, 50, 14, IDYES, kButtonAtom,
                L"&Yes");
        box.Add(BS_PUSHBUTTON | WS_TABSTOP, 157, 179, 50, 14, IDNO, kButtonAtom, L"&No");
    } else {
        box.Add(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 125, 179, 50, 14, IDOK, kButtonAtom,
                L"OK");
    }
    box.Add(SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, 290, 190, 10, 10, kSizeGripId,
            kScrollBarAtom, L"");
    // Placed and sized by PlaceControls.
    if (icon == BoxIcon::Error || question)
        box.Add(SS_ICON, 7, 7, 21, 20, kIconId, kStaticAtom, L"");
    const ReportBoxSetup setup{shown, icon, question};
    ReportBoxState state;
    state.setup = &setup;
    const INT_PTR result =
        DialogBoxIndirectParamW(Instance(), box.Get(), owner, GuardedDialogProc<ReportBoxMessage>,
                                reinterpret_cast<LPARAM>(&state));
    if (result != IDOK && result != IDYES && result != IDNO)
        throw std::runtime_error(question ? "Could not ask the question"
                                          : "Could not show the report");
    return result;
}

} // namespace

void ShowReportBox(HWND owner, const std::string& text, BoxIcon icon)
{
    RunReportBox(owner, text, icon, false);
}

bool AskInReportBox(HWND owner, const std::string& text, BoxIcon icon)
{
    return RunReportBox(owner, text, icon, true) == IDYES;
}

void TakeSelectAllKey(HWND edit)
{
    SetWindowLongPtrW(edit, GWLP_USERDATA, GetWindowLongPtrW(edit, GWLP_WNDPROC));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportTextMessage));
}

bool SystemMessageBoxFits(const std::string& text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    const RECT work = WorkArea();
    const GdiObject font(CreateFontIndirectW(&metrics.lfMessageFont));
    WindowDc screen(nullptr, font.Get());
    if (screen.Get() == nullptr)
        return false;
    const std::wstring shown = Wide(NormalizeLineBreaks(text));
    const int wrapWidth = (work.right - work.left) / 2;
    RECT rect{0, 0, wrapWidth, 0};
    DrawTextW(screen.Get(), shown.c_str(), TextLength(shown), &rect,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    if (rect.right > wrapWidth)
        return false;
    // Caption bar, frame, margins and the button row.
    const int pixelsPerInch = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    const int chrome = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) +
                       MulDiv(90, pixelsPerInch > 0 ? pixelsPerInch : 96, 96);
    return rect.bottom + chrome <= work.bottom - work.top;
}

} // namespace ks::ui::win32
