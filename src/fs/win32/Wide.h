#pragma once

// The program's UTF-8 strings in the wide calls' UTF-16 and back (Windows'
// wchar_t is a UTF-16 unit): for every Windows call of the program, the
// file system's, the registry's and the windows' and boxes' texts.

#include "fs/Unicode.h"

#include <string>
#include <string_view>

namespace ks::fs::win32 {

inline std::wstring Wide(std::string_view text)
{
    const std::u16string wide = Utf16FromUtf8(text);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string Utf8(std::wstring_view wide)
{
    return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

} // namespace ks::fs::win32
