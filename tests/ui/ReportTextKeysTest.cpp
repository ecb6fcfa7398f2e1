// The report's text field and Ctrl+A, on an edit field as older Windows has
// it: one that takes no Ctrl+A of its own (Wine's does).

#include "ui/win32/ReportBox.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace ks::ui::win32 {
namespace {

WNDPROC editProcedure = nullptr;

// The system's edit field without its own Ctrl+A.
LRESULT CALLBACK OlderEditMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == 'A' && GetKeyState(VK_CONTROL) < 0)
        return 0;
    return CallWindowProcW(editProcedure, edit, message, wParam, lParam);
}

const wchar_t* OlderEditClass()
{
    static const wchar_t* const name = [] {
        WNDCLASSEXW edit{};
        edit.cbSize = sizeof edit;
        if (!GetClassInfoExW(nullptr, L"EDIT", &edit))
            return static_cast<const wchar_t*>(nullptr);
        editProcedure = edit.lpfnWndProc;
        edit.lpfnWndProc = OlderEditMessage;
        edit.hInstance = GetModuleHandleW(nullptr);
        edit.lpszClassName = L"OlderEditField";
        return RegisterClassExW(&edit) ? edit.lpszClassName : nullptr;
    }();
    return name;
}

// A read-only, multi-line field holding a report of a few lines, the caret
// at its start as the box leaves it.
class ReportTextKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(OlderEditClass(), nullptr);
        field_ = CreateWindowExW(0, OlderEditClass(), kText,
                                 WS_POPUP | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, 0, 300, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(field_, nullptr);
        SendMessageW(field_, EM_SETSEL, 0, 0);
    }
    void TearDown() override
    {
        Press(0, false, false);
        if (field_)
            DestroyWindow(field_);
    }

    // `key` pressed with Ctrl and Alt as given, as the field's thread sees
    // the keyboard then.
    void Press(WPARAM key, bool ctrl, bool alt)
    {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
        keys[VK_MENU] = keys[VK_LMENU] = alt ? 0x80 : 0;
        SetKeyboardState(keys);
        if (key != 0)
            SendMessageW(field_, WM_KEYDOWN, key, 1);
    }

    std::pair<DWORD, DWORD> Selection() const
    {
        DWORD start = 0, end = 0;
        SendMessageW(field_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    static constexpr const wchar_t* kText =
        L"The following errors occured: \r\nCould not move: \"A.xbf\". File not found!\r\n";
    const DWORD length_ = static_cast<DWORD>(std::wstring(kText).size());
    HWND field_ = nullptr;
};

TEST_F(ReportTextKeysTest, TheOlderFieldAloneSelectsNothingOnCtrlA)
{
    Press('A', true, false);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{0}));
}

TEST_F(ReportTextKeysTest, CtrlASelectsTheWholeText)
{
    TakeSelectAllKey(field_);
    Press('A', true, false);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, length_));
}

// The text stays where it is scrolled to, at its first line or further down,
// however far the selection reaches.
TEST_F(ReportTextKeysTest, CtrlALeavesTheTextWhereItWasScrolled)
{
    std::wstring longer;
    for (int line = 0; line < 100; ++line)
        longer +=
            L"Could not move: \"Missing" + std::to_wstring(line) + L".xbf\". File not found!\r\n";
    SetWindowTextW(field_, longer.c_str());
    TakeSelectAllKey(field_);
    for (const int scrolled : {0, 40}) {
        SCOPED_TRACE(scrolled);
        SendMessageW(field_, EM_SETSEL, 0, 0);
        SendMessageW(field_, EM_LINESCROLL, 0, scrolled);
        const auto top = SendMessageW(field_, EM_GETFIRSTVISIBLELINE, 0, 0);
        ASSERT_EQ(top, scrolled);
        Press('A', true, false);
        EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, static_cast<DWORD>(longer.size())));
        EXPECT_EQ(SendMessageW(field_, EM_GETFIRSTVISIBLELINE, 0, 0), top);
    }
}

// AltGr (Ctrl and Alt) types a character on many keyboards; A alone and
// another letter with Ctrl are no command either.
TEST_F(ReportTextKeysTest, OtherKeysLeaveTheSelectionAsItWas)
{
    TakeSelectAllKey(field_);
    struct Case {
        WPARAM key;
        bool ctrl, alt;
    };
    for (const Case& each :
         {Case{'A', true, true}, Case{'A', false, false}, Case{'B', true, false}}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(each.key)) + (each.ctrl ? " ctrl" : "") +
                     (each.alt ? " alt" : ""));
        Press(each.key, each.ctrl, each.alt);
        EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{0}));
    }
}

// The character that Ctrl+A types goes no further; the other keys still
// reach the field (the End key moves the caret to the line's end).
TEST_F(ReportTextKeysTest, TheFieldKeepsItsOtherKeys)
{
    TakeSelectAllKey(field_);
    EXPECT_EQ(SendMessageW(field_, WM_CHAR, 0x01, 1), 0);
    Press(VK_END, false, false);
    const DWORD firstLine = static_cast<DWORD>(std::wstring(kText).find(L"\r\n"));
    EXPECT_EQ(Selection(), std::make_pair(firstLine, firstLine));
    EXPECT_EQ(GetWindowTextLengthW(field_), static_cast<int>(length_));
}

} // namespace
} // namespace ks::ui::win32
