#include "ui/win32/InputBox.h"

#include "ui/Toolkit.h"
#include "ui/win32/DialogTemplate.h"
#include "ui/win32/FolderPicker.h"
#include "ui/win32/Gdi.h"

#include <stdexcept>

namespace ks::ui::win32 {
namespace {

// The ids of the prompt, the edit field and the folder box's "Browse..."
// button in the box's template.
enum : WORD { kPromptId = 100, kEditId = 101, kBrowseId = 102 };

// What the box shows, and what was typed when it closed with OK.
struct InputBoxState {
    const std::string* caption;
    const std::string* prompt;
    const std::string* defaultText;
    std::string answer;
};

// The window's text in UTF-8.
std::string TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

// "Browse...": the folder picked fills the edit field, selected, and the
// focus goes back to it, so that Enter gives OK.
void Browse(HWND dialog)
{
    const HWND edit = GetDlgItem(dialog, kEditId);
    const auto picked = PickFolder(dialog, TextOf(edit));
    if (picked)
        SetWindowTextW(edit, Wide(*picked).c_str());
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

RECT ChildRect(HWND dialog, HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void MoveDown(HWND dialog, int id, int by)
{
    const HWND child = GetDlgItem(dialog, id);
    const RECT rect = ChildRect(dialog, child);
    SetWindowPos(child, nullptr, rect.left, rect.top + by, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Makes the prompt as tall as its word-wrapped text, moves what lies below
// it down as far, and centres the box on the screen.
void LayOutInputBox(HWND dialog, const std::wstring& prompt)
{
    const HWND promptWindow = GetDlgItem(dialog, kPromptId);
    const RECT promptRect = ChildRect(dialog, promptWindow);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    RECT measured{0, 0, promptRect.right - promptRect.left, 0};
    {
        WindowDc dc(promptWindow, font);
        DrawTextW(dc.Get(), prompt.c_str(), TextLength(prompt), &measured,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    }
    const int grow = measured.bottom - (promptRect.bottom - promptRect.top);
    SetWindowPos(promptWindow, nullptr, 0, 0, promptRect.right - promptRect.left, measured.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const int id : {static_cast<int>(kEditId), static_cast<int>(kBrowseId), IDOK, IDCANCEL})
        if (GetDlgItem(dialog, id))
            MoveDown(dialog, id, grow);

    RECT box;
    GetWindowRect(dialog, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top + grow;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box's dialog procedure; WM_INITDIALOG brings its InputBoxState.
INT_PTR InputBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<InputBoxState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const std::wstring prompt = Wide(NormalizeLineBreaks(*state->prompt));
        SetWindowTextW(dialog, Wide(*state->caption).c_str());
        SetDlgItemTextW(dialog, kPromptId, prompt.c_str());
        const HWND edit = GetDlgItem(dialog, kEditId);
        SendMessageW(edit, EM_LIMITTEXT, 255, 0);
        SetWindowTextW(edit, Wide(*state->defaultText).c_str());
        LayOutInputBox(dialog, prompt);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    }
    case WM_COMMAND: {
        const int command = LOWORD(wParam);
        if (command == IDOK) {
            auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
            state->answer = TextOf(GetDlgItem(dialog, kEditId));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (command == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
            Browse(dialog);
            return TRUE;
        }
        // Cancel, Esc and the close box all come here.
        if (command == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

} // namespace

namespace {

// The box, with a "Browse..." button when `browse`: the field's text for OK,
// nothing for Cancel.
std::optional<std::string> ShowBox(HWND owner, const std::string& caption,
                                   const std::string& prompt, const std::string& defaultText,
                                   bool browse)
{
    // In dialog units of the box's font; LayOutInputBox fits the prompt.
    DialogTemplate box(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 180, 65, L"MS Shell Dlg",
                       8);
    box.Add(SS_LEFT | SS_NOPREFIX, 8, 8, 164, 8, kPromptId, kStaticAtom, L"");
    box.Add(ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 8, 22, 164, 14, kEditId,
            kEditAtom, L"");
    // Below the field, on the left: the keyboard reaches it after the field
    // (Tab) and with Alt+B.
    if (browse)
        box.Add(BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 8, 44, 50, 14, kBrowseId, kButtonAtom,
                L"&Browse\u2026");
    box.Add(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 68, 44, 50, 14, IDOK, kButtonAtom, L"OK");
    box.Add(BS_PUSHBUTTON | WS_TABSTOP, 122, 44, 50, 14, IDCANCEL, kButtonAtom, L"Cancel");

    InputBoxState state{&caption, &prompt, &defaultText, {}};
    const INT_PTR result =
        DialogBoxIndirectParamW(Instance(), box.Get(), owner, GuardedDialogProc<InputBoxMessage>,
                                reinterpret_cast<LPARAM>(&state));
    if (result == IDOK)
        return state.answer;
    if (result == IDCANCEL)
        return std::nullopt;
    throw std::runtime_error("Could not show the input box");
}

} // namespace

std::string ShowInputBox(HWND owner, const std::string& caption, const std::string& prompt,
                         const std::string& defaultText)
{
    return ShowBox(owner, caption, prompt, defaultText, false).value_or(defaultText);
}

std::optional<std::string> ShowFolderBox(HWND owner, const std::string& caption,
                                         const std::string& prompt, const std::string& text)
{
    return ShowBox(owner, caption, prompt, text, true);
}

} // namespace ks::ui::win32
