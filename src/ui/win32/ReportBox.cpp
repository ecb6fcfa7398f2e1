#include "ui/win32/ReportBox.h"

#include "ui/Toolkit.h"
#include "ui/win32/DialogTemplate.h"
#include "ui/win32/Gdi.h"

#include <algorithm>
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

RECT WorkArea()
{
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Dialog units of the box's font in pixels.
RECT DialogUnits(HWND dialog, int x, int y)
{
    RECT rect{0, 0, x, y};
    MapDialogRect(dialog, &rect);
    return rect;
}

// Text above, the buttons centred below it (clear of the size grip in the
// corner); an icon to the left of the text, at its top, as the message box
// has it.
void LayOutReportBox(HWND dialog)
{
    RECT client;
    GetClientRect(dialog, &client);
    const RECT margin = DialogUnits(dialog, 7, 7);
    const RECT button = DialogUnits(dialog, 50, 14);
    const int buttonTop = client.bottom - margin.bottom - button.bottom;
    int textLeft = margin.right;
    if (const HWND icon = GetDlgItem(dialog, kIconId)) {
        const int width = GetSystemMetrics(SM_CXICON);
        SetWindowPos(icon, nullptr, margin.right, margin.bottom, width, GetSystemMetrics(SM_CYICON),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        textLeft += width + margin.right;
    }
    SetWindowPos(GetDlgItem(dialog, kReportTextId), nullptr, textLeft, margin.bottom,
                 client.right - textLeft - margin.right, buttonTop - 2 * margin.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const std::vector<HWND> buttons = ButtonsOf(dialog);
    const auto count = static_cast<int>(buttons.size());
    int left = (client.right - count * button.right - (count - 1) * margin.right) / 2;
    for (const HWND each : buttons) {
        SetWindowPos(each, nullptr, left, buttonTop, button.right, button.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        left += button.right + margin.right;
    }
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
    TEXTMETRICW metrics{};
    {
        WindowDc dc(text, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc.Get(), &metrics);
    }
    const auto lines = static_cast<int>(SendMessageW(text, EM_GETLINECOUNT, 0, 0));
    RECT formatting{};
    SendMessageW(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatting));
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
        const auto& setup = *reinterpret_cast<const ReportBoxSetup*>(lParam);
        SetWindowTextW(dialog, Wide(Application.Title()).c_str());
        if (setup.icon == BoxIcon::Error) {
            SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, kErrorIcon)), 0);
            // The sound the system's error box makes.
            MessageBeep(MB_ICONERROR);
        } else if (setup.question) {
            SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                                reinterpret_cast<WPARAM>(LoadIconW(nullptr, kQuestionIcon)), 0);
        }
        if (setup.question)
            SendMessageW(dialog, DM_SETDEFID, IDYES, 0);
        const HWND edit = GetDlgItem(dialog, kReportTextId);
        // Past the edit field's usual 32,767 characters: a report has no
        // limit of its own.
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextW(edit, setup.text.c_str());
        TakeSelectAllKey(edit);
        SizeReportBox(dialog);
        // The text takes the keys, so the arrows and Page Down scroll it;
        // Enter (the default button) and Esc still close the box.
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, 0);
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
    // In dialog units of the box's font; SizeReportBox fits it to the screen
    // and the text. The modal frame keeps the caption bar free of an icon, as
    // on the other boxes; the thick frame makes it resizable all the same.
    DialogTemplate box(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME, 300, 200,
                       L"MS Shell Dlg", 8);
    box.Add(ES_LEFT | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | unwrapped |
                WS_BORDER | WS_TABSTOP | WS_GROUP,
            7, 7, 286, 160, kReportTextId, kEditAtom, L"");
    // Placed by LayOutReportBox.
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
    // Placed and sized by LayOutReportBox.
    if (icon == BoxIcon::Error || question)
        box.Add(SS_ICON, 7, 7, 21, 20, kIconId, kStaticAtom, L"");
    const ReportBoxSetup setup{shown, icon, question};
    const INT_PTR result =
        DialogBoxIndirectParamW(Instance(), box.Get(), owner, GuardedDialogProc<ReportBoxMessage>,
                                reinterpret_cast<LPARAM>(&setup));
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
