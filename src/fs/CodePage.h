#pragma once

// Text between the ANSI code page and Unicode. The program's names, paths and
// lines are bytes in the ANSI code page (the one Windows' "A" calls take);
// a text file saved in Unicode is turned into it before it is read, and a
// line the program writes into such a file is turned back.

#include <string>
#include <string_view>

namespace ks::fs {

// What a character with no form in the ANSI code page becomes: a NUL, which
// no name can hold (fs/FileSystem.h refuses every path with one), so that
// such a name is never taken for another that the code page happens to have.
inline constexpr char kNoAnsiForm = '\0';

// UTF-16 text in the ANSI code page. A character is turned only into its own
// exact form, never into a look-alike ("best fit"); one with no such form, an
// unpaired surrogate included, becomes kNoAnsiForm.
std::string AnsiFromUtf16(std::u16string_view text);

// ANSI text in UTF-16.
std::u16string Utf16FromAnsi(std::string_view text);

} // namespace ks::fs
