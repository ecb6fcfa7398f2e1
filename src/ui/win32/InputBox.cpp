#include "ui/win32/InputBox.h"

#include "ui/Toolkit.h"
#include "ui/win32/Gdi.h"

namespace ks::ui::win32 {
namespace {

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
void LayOutInputBox(HWND dialog, const std::string& prompt)
{
    const HWND promptWindow = GetDlgItem(dialog, kPromptId);
    const RECT promptRect = ChildRect(dialog, promptWindow);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    RECT measured{0, 0, promptRect.right - promptRect.left, 0};
    {
        WindowDc dc(promptWindow, font);
        DrawTextA(dc.Get(), prompt.c_str(), TextLength(prompt), &measured,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    }
    const int grow = measured.bottom - (promptRect.bottom - promptRect.top);
    SetWindowPos(promptWindow, nullptr, 0, 0, promptRect.right - promptRect.left, measured.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const int id : {static_cast<int>(kEditId), IDOK, IDCANCEL})
        MoveDown(dialog, id, grow);

    RECT box;
    GetWindowRect(dialog, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top + grow;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

INT_PTR InputBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<InputBoxState*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        const std::string prompt = NormalizeLineBreaks(*state->prompt);
        SetWindowTextA(dialog, state->caption->c_str());
        SetDlgItemTextA(dialog, kPromptId, prompt.c_str());
        const HWND edit = GetDlgItem(dialog, kEditId);
        SendMessageA(edit, EM_LIMITTEXT, 255, 0);
        SetWindowTextA(edit, state->defaultText->c_str());
        LayOutInputBox(dialog, prompt);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    }
    case WM_COMMAND: {
        const int command = LOWORD(wParam);
        if (command == IDOK) {
            auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrA(dialog, DWLP_USER));
            const HWND edit = GetDlgItem(dialog, kEditId);
            std::string text(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
            text.resize(static_cast<std::size_t>(
                GetWindowTextA(edit, text.data(), static_cast<int>(text.size()))));
            state->answer = text;
            EndDialog(dialog, IDOK);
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

} // namespace ks::ui::win32
