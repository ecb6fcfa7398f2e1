#pragma once

// Small helpers the windows and the boxes share: the program's instance, GDI
// objects and device contexts that clean up after themselves, a toolkit font
// made a GDI one, and text lengths as the text functions take them. Every
// text goes to the system through the wide ("W") functions: the program's
// UTF-8 in UTF-16 (Wide), and back (Utf8).

#include "fs/win32/Wide.h"
#include "ui/Toolkit.h"

#include <string>
#include <windows.h>

namespace ks::ui::win32 {

using fs::win32::Utf8;
using fs::win32::Wide;

// The program file: the window classes, the icon and the boxes belong to it.
inline HINSTANCE Instance()
{
    return GetModuleHandleW(nullptr);
}

class GdiObject {
public:
    explicit GdiObject(HGDIOBJ object = nullptr) : object_(object) {}
    ~GdiObject()
    {
        if (object_ != nullptr)
            DeleteObject(object_);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    HGDIOBJ Get() const { return object_; }
    // Takes `object` in place of the one held, which goes.
    void Reset(HGDIOBJ object)
    {
        if (object_ != nullptr)
            DeleteObject(object_);
        object_ = object;
    }

private:
    HGDIOBJ object_;
};

// A device context of a window (the screen for nullptr) with one object
// selected into it for as long as it lives.
class WindowDc {
public:
    explicit WindowDc(HWND window, HGDIOBJ selected = nullptr) : window_(window), dc_(GetDC(window))
    {
        if (dc_ != nullptr && selected != nullptr)
            previous_ = SelectObject(dc_, selected);
    }
    ~WindowDc()
    {
        if (dc_ == nullptr)
            return;
        if (previous_ != nullptr)
            SelectObject(dc_, previous_);
        ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

HFONT MakeFont(const TFont& font);

// In UTF-16 units, as the wide functions count.
inline int TextLength(const std::wstring& text)
{
    return static_cast<int>(text.size());
}

} // namespace ks::ui::win32
