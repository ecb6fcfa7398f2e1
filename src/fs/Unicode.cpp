/*
 * Checks UTF-8 text, turns it into UTF-16 and back, and puts it in capitals, one character at a
 * time. SequenceAt alone judges what a valid sequence is: IsUtf8 stops at its first refusal, while
 * Utf16FromUtf8 and InCapitals go through EachCharacter, which hands a refused byte to the
 * caller's own handler and goes on. Nothing is kept between calls.
 */
#include "fs/Unicode.h"

#include <algorithm>

namespace ks::fs {
namespace {

// The length of the valid UTF-8 sequence at `at`, with its character in
// `code`; 0 when there is none (an overlong form, a surrogate, beyond
// U+10FFFF, cut short).
std::size_t SequenceAt(std::string_view text, std::size_t at, char32_t& code)
{
    // `at` must lie within the text; both callers loop only while it does.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;
    // C0 and C1 could begin only overlong forms of ASCII, and F5 upwards only characters beyond
    // U+10FFFF, so they are refused along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        // Six bits join per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 9F BF gives 0x7FF, below its least of 0x800,
    // and F4 90 80 80 gives 0x110000.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Calls `character` with each character of `text` (UTF-8) and `invalid` with
// each byte of no valid sequence, in order.
template <typename Character, typename Invalid>
void EachCharacter(std::string_view text, Character character, Invalid invalid)
{
    char32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceAt(text, at, code);
        if (length == 0) {
            // Only one byte is passed over, so a good character right behind a broken one is still
            // found: C3 41 gives an invalid C3, then 'A'.
            invalid(text[at++]);
            continue;
        }
        character(code);
        at += length;
    }
}

void AppendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
        return;
    }
    // U+1F600 leaves 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give
    // DE00.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FFu));
}

void AppendUtf8(std::string& out, char32_t code)
{
    // Surrogates are not refused here, so the caller must keep them out, as Utf8FromUtf16 does.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3Fu));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3Fu));
        out += static_cast<char>(0x80 | (code & 0x3Fu));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3Fu));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3Fu));
        out += static_cast<char>(0x80 | (code & 0x3Fu));
    }
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

bool IsAscii(std::string_view text)
{
    // Where char is signed, a byte from 0x80 up is negative and would pass the comparison without
    // the cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(std::string_view text)
{
    char32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceAt(text, at, code);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string wide;
    // Enough for any text: no byte yields more than one unit, and four bytes yield two.
    wide.reserve(text.size());
    EachCharacter(
        text, [&wide](char32_t code) { AppendUtf16(wide, code); },
        [&wide](char byte) {
            // Such a byte is 0x80 or more, so E9 becomes DCE9, a low surrogate. It cannot pair
            // with the unit before it, as no character appended here ends in a high one.
            wide += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(byte));
        });
    return wide;
}

std::string Utf8FromUtf16(std::u16string_view wide)
{
    std::string text;
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (IsHighSurrogate(unit) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(wide[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            text += kNoForm;
        } else {
            AppendUtf8(text, unit);
        }
    }
    return text;
}

char32_t CapitalOf(char32_t code)
{
    const auto odd = [code] { return (code & 1u) != 0; };
    if (code >= 'a' && code <= 'z')
        return code - 0x20;
    if (code < 0xE0)
        return code;
    // 0xF7 is the division sign, in the midst of the letters.
    if (code <= 0xFE)
        return code == 0xF7 ? code : code - 0x20;
    if (code == 0xFF)
        return 0x178;
    // Capital and small letter alternate here, the capital even: 0x101 becomes 0x100, and 0x100
    // stays.
    if ((code >= 0x101 && code <= 0x137) || (code >= 0x14B && code <= 0x177))
        return odd() ? code - 1 : code;
    // Here the capital is the odd one: 0x17A becomes 0x179.
    if ((code >= 0x13A && code <= 0x148) || (code >= 0x17A && code <= 0x17E))
        return odd() ? code : code - 1;
    // Final sigma is left out because 0x20 below it lies no letter; it shares the capital of
    // 0x3C3.
    if (code >= 0x3B1 && code <= 0x3C9 && code != 0x3C2)
        return code - 0x20;
    if (code == 0x3C2) // final sigma
        return 0x3A3;
    if (code == 0x3AC)
        return 0x386;
    // The accented Greek letters keep other distances from their capitals: 0x3AD becomes 0x388.
    if (code >= 0x3AD && code <= 0x3AF)
        return code - 0x25;
    if (code == 0x3CC)
        return 0x38C;
    if (code >= 0x3CD && code <= 0x3CE)
        return code - 0x3F;
    if (code >= 0x430 && code <= 0x44F)
        return code - 0x20;
    if (code >= 0x450 && code <= 0x45F)
        return code - 0x50;
    if ((code >= 0x461 && code <= 0x481) || (code >= 0x48B && code <= 0x4BF))
        return odd() ? code - 1 : code;
    if (code >= 0xFF41 && code <= 0xFF5A)
        return code - 0x20;
    return code;
}

std::string InCapitals(std::string_view text)
{
    std::string capitals;
    capitals.reserve(text.size());
    // The length in bytes stays the same, as each capital takes as many bytes as its small letter.
    EachCharacter(
        text, [&capitals](char32_t code) { AppendUtf8(capitals, CapitalOf(code)); },
        [&capitals](char byte) { capitals += byte; });
    return capitals;
}

// Agrees with the length of Utf16FromUtf8 for valid UTF-8 only, as nothing is checked here.
std::size_t Utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A lead byte (or ASCII) starts a character; one of four bytes takes
        // two units. Continuation bytes add nothing.
        if ((byte & 0xC0u) != 0x80u)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace ks::fs
