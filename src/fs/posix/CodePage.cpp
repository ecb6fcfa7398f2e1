// The POSIX side's ANSI code page: Windows-1252, the Western European one.
// Its bytes 0xA0 to 0xFF are the characters U+00A0 to U+00FF, and so are
// 0x00 to 0x7F; between them lie the characters below.

#include "fs/CodePage.h"

#include <array>

namespace ks::fs {
namespace {

// The characters of the bytes 0x80 to 0x9F. Five bytes have none of their
// own and stand for the control character of their number, both ways, as
// Windows has them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

char AnsiOf(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == unit)
            return static_cast<char>(0x80 + i);
    return kNoForm;
}

} // namespace

std::string AnsiFromUtf16(std::u16string_view text)
{
    std::string ansi;
    ansi.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character beyond the first 65,536 takes two units, and the code
        // page has none of them: one stand-in for the pair.
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        ansi += pair ? kNoForm : AnsiOf(text[i]);
        if (pair)
            ++i;
    }
    return ansi;
}

std::u16string Utf16FromAnsi(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        wide +=
            byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
    }
    return wide;
}

} // namespace ks::fs
