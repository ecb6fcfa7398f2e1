#pragma once

// Text between the ANSI code page and Unicode. The program's strings are
// UTF-8 (fs/Unicode.h); the ANSI code page (the one Windows' "A" calls take)
// is the encoding of files that older programs and editors write: a
// KSinfo.dat saved as "ANSI", and the record an earlier version wrote.

#include "fs/Unicode.h"

#include <string>
#include <string_view>

namespace ks::fs {

// UTF-16 text in the ANSI code page. A character is turned only into its own
// exact form, never into a look-alike ("best fit"); one with no such form, an
// unpaired surrogate included, becomes kNoForm.
std::string AnsiFromUtf16(std::u16string_view text);

// ANSI text in UTF-16.
std::u16string Utf16FromAnsi(std::string_view text);

// ANSI text in UTF-8.
inline std::string Utf8FromAnsi(std::string_view text)
{
    return IsAscii(text) ? std::string(text) : Utf8FromUtf16(Utf16FromAnsi(text));
}

// UTF-8 text in the ANSI code page; a character it lacks becomes kNoForm.
inline std::string AnsiFromUtf8(std::string_view text)
{
    return IsAscii(text) ? std::string(text) : AnsiFromUtf16(Utf16FromUtf8(text));
}

// Whether the ANSI code page has every character of `text` (UTF-8).
inline bool HasAnsiForm(std::string_view text)
{
    return IsAscii(text) || AnsiFromUtf8(text).find(kNoForm) == std::string::npos;
}

} // namespace ks::fs
