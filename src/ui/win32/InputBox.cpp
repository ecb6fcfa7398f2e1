#include "ui/win32/InputBox.h"

#include "ui/BoxLayout.h"
#include "ui/Toolkit.h"
#include "ui/win32/DialogTemplate.h"
#include "ui/win32/Dpi.h"
#include "ui/win32/FolderPicker.h"
#include "ui/win32/Gdi.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace ks::ui::win32 {
namespace {

// The ids of the prompt, the edit field and the folder box's "Browse..."
// button in the box's template.
enum : WORD { kPromptId = 100, kEditId = 101, kBrowseId = 102 };

// What the box shows, and what was typed when it closed with OK; the font
// it shows it in, at its density.
struct InputBoxState {
    const std::string* caption;
    const std::string* prompt;
    const std::string* defaultText;
    std::string answer;
    std::wstring shownPrompt; // line breaks made CR LF
    std::unique_ptr<BoxFont> font;
};

InputBoxState& StateOf(HWND dialog)
{
    return *reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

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

// The layout in a font: the prompt as tall as its word-wrapped text.
InputBoxLayout LayoutIn(const BoxFont& font, const std::wstring& prompt)
{
    RECT measured{0, 0, InputBoxPromptWidth(font.Base()), 0};
    {
        WindowDc dc(nullptr, font.Get());
        DrawTextW(dc.Get(), prompt.c_str(), TextLength(prompt), &measured,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    }
    return LayOutInputBox(font.Base(), measured.bottom);
}

// The box's outer size for a client size, at a density.
SIZE OuterSize(HWND dialog, TSize client, UINT dpi)
{
    return OuterSizeForDpi({client.cx, client.cy},
                           static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)), dpi);
}

// Places the controls as the layout in the box's font has them; answers the
// box's outer size.
SIZE PlaceControls(HWND dialog, const InputBoxState& state)
{
    const InputBoxLayout layout = LayoutIn(*state.font, state.shownPrompt);
    const std::pair<int, Box> places[] = {{kPromptId, layout.prompt},
                                          {kEditId, layout.edit},
                                          {kBrowseId, layout.browse},
                                          {IDOK, layout.ok},
                                          {IDCANCEL, layout.cancel}};
    for (const auto& [id, box] : places)
        if (const HWND child = GetDlgItem(dialog, id))
            SetWindowPos(child, nullptr, box.left, box.top, box.Width(), box.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    return OuterSize(dialog, layout.client, state.font->Dpi());
}

// Lays the box out in the message font at its density and centres it on
// the screen.
void OpenInputBox(HWND dialog, InputBoxState& state)
{
    state.font = std::make_unique<BoxFont>(WindowDpi(dialog));
    state.font->ApplyTo(dialog);
    const SIZE outer = PlaceControls(dialog, state);
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// At another density (another monitor, another scale): the layout there, in
// the message font there, in the rectangle Windows suggests.
void ChangeDpi(HWND dialog, InputBoxState& state, UINT dpi, const RECT& suggested)
{
    auto font = std::make_unique<BoxFont>(dpi);
    font->ApplyTo(dialog);
    state.font = std::move(font);
    PlaceControls(dialog, state);
    SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog, nullptr, TRUE);
}

// The box's dialog procedure; WM_INITDIALOG brings its InputBoxState.
INT_PTR InputBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<InputBoxState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        KeepDialogLayoutOurs(dialog);
        state->shownPrompt = Wide(NormalizeLineBreaks(*state->prompt));
        SetWindowTextW(dialog, Wide(*state->caption).c_str());
        SetDlgItemTextW(dialog, kPromptId, state->shownPrompt.c_str());
        const HWND edit = GetDlgItem(dialog, kEditId);
        SendMessageW(edit, EM_LIMITTEXT, 255, 0);
        SetWindowTextW(edit, Wide(*state->defaultText).c_str());
        OpenInputBox(dialog, *state);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    }
    case kGetDpiScaledSizeMessage: {
        // The size the layout has at the new density, for the rectangle
        // WM_DPICHANGED suggests.
        const BoxFont font(static_cast<UINT>(wParam));
        const InputBoxLayout layout = LayoutIn(font, StateOf(dialog).shownPrompt);
        *reinterpret_cast<SIZE*>(lParam) = OuterSize(dialog, layout.client, font.Dpi());
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case kDpiChangedMessage:
        ChangeDpi(dialog, StateOf(dialog), HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        const int command = LOWORD(wParam);
        if (command == IDOK) {
            InputBoxState* state = &StateOf(dialog);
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
    // In dialog units of the template's font; OpenInputBox places every
    // control again in the message font (ui/BoxLayout.h).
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

    InputBoxState state{&caption, &prompt, &defaultText, {}, {}, {}};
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
