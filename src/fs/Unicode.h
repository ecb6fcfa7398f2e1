#pragma once

// The program's strings are UTF-8: every name, path and line it works with
// (a line of KSinfo.dat once decoded, a path from the system, a text shown in
// a box). The system's wide calls take UTF-16; these turn one into the other.
// (The bytes of the sound lists and the sound files are no text of the
// program's: they are copied as they are.)

#include <cstddef>
#include <string>
#include <string_view>

namespace ks::fs {

// What a character with no form in the program's strings becomes: a NUL,
// which no name can hold (fs/FileSystem.h refuses every path with one), so
// that such a name is never taken for another. An unpaired surrogate of
// UTF-16 is such a character, and so, in a code page, is one the code page
// lacks (fs/CodePage.h).
inline constexpr char kNoForm = '\0';

// Whether `text` is valid UTF-8 (no overlong form, surrogate, or sequence
// cut short).
bool IsUtf8(std::string_view text);

// Whether every byte of `text` is ASCII.
bool IsAscii(std::string_view text);

// UTF-8 text in UTF-16. A byte of no valid sequence becomes an unpaired
// surrogate (U+DC00 plus the byte), which no code page has and no path takes.
std::u16string Utf16FromUtf8(std::string_view text);

// UTF-16 text in UTF-8; an unpaired surrogate becomes kNoForm.
std::string Utf8FromUtf16(std::u16string_view text);

// A character in capitals as the file systems of Windows compare names: the
// small letters of the Latin, Greek and Cyrillic scripts and the full-width
// Latin ones become their capitals; every other character stays.
char32_t CapitalOf(char32_t code);

// `text` (UTF-8) with every character turned by CapitalOf; a byte of no
// valid sequence stays as it is.
std::string InCapitals(std::string_view text);

// How many UTF-16 units `text` (UTF-8) takes: what Windows' limits count.
std::size_t Utf16Length(std::string_view text);

} // namespace ks::fs
