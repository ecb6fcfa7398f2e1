#pragma once

// The boxes of our own (the input box and the report box) are dialogs whose
// templates are built in memory, with no resource in the program file, and
// opened with DialogBoxIndirectParamW.

#include <cstddef>
#include <string_view>
#include <vector>
#include <windows.h>

namespace ks::ui::win32 {

// The system's control classes, as a template names them.
enum : WORD {
    kButtonAtom = 0x0080,
    kEditAtom = 0x0081,
    kStaticAtom = 0x0082,
    kScrollBarAtom = 0x0084
};

class DialogTemplate {
public:
    DialogTemplate(DWORD style, short width, short height, const wchar_t* fontName, WORD pointSize)
    {
        Long(style | DS_SETFONT);
        Long(0); // extended style
        countAt_ = words_.size();
        Word(0); // number of items, counted as they are added
        Word(0); // x, y: the box is placed when it opens
        Word(0);
        Word(static_cast<WORD>(width));
        Word(static_cast<WORD>(height));
        Word(0); // no menu
        Word(0); // the system's dialog class
        Text(L"");
        Word(pointSize);
        Text(fontName);
    }

    void Add(DWORD style, short x, short y, short width, short height, WORD id, WORD classAtom,
             const wchar_t* text)
    {
        if (words_.size() % 2 != 0)
            Word(0); // items start on a DWORD boundary
        Long(style | WS_CHILD | WS_VISIBLE);
        Long(0);
        for (const short value : {x, y, width, height})
            Word(static_cast<WORD>(value));
        Word(id);
        Word(0xFFFF);
        Word(classAtom);
        Text(text);
        Word(0); // no creation data
        ++words_[countAt_];
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Word(WORD value) { words_.push_back(value); }
    void Long(DWORD value)
    {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // Templates hold UTF-16 texts, ended by a NUL. The program's own texts
    // are set with the wide functions once the box is up.
    void Text(std::wstring_view text)
    {
        for (const wchar_t unit : text)
            Word(static_cast<WORD>(unit));
        Word(0);
    }

    std::vector<WORD> words_;
    std::size_t countAt_ = 0;
};

// A dialog procedure around `Handler`: no error may unwind through the
// system's code that called it.
template <INT_PTR (*Handler)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR CALLBACK GuardedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        return Handler(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

} // namespace ks::ui::win32
