#include "fs/CodePage.h"

#include <climits>
#include <windows.h>

namespace ks::fs {
namespace {

// Asks for no best fit, and whether a character had no form. A UTF-8 code
// page takes neither: every character has a form there but an unpaired
// surrogate, which fails the call instead.
int ToAnsi(const char16_t* text, int length, char* out, int outSize, bool& lost)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(text);
    if (GetACP() == CP_UTF8) {
        const int done = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, out,
                                             outSize, nullptr, nullptr);
        lost = done == 0;
        return done;
    }
    BOOL usedDefault = FALSE;
    const int done = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, out, outSize,
                                         nullptr, &usedDefault);
    lost = done == 0 || usedDefault != FALSE;
    return done;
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

std::string AnsiFromUtf16(std::u16string_view text)
{
    if (text.empty())
        return "";
    // A whole line at once, as a rule: it converts without a loss.
    if (text.size() < INT_MAX / 4) {
        const int length = static_cast<int>(text.size());
        bool lost = false;
        const int needed = ToAnsi(text.data(), length, nullptr, 0, lost);
        if (needed > 0 && !lost) {
            std::string ansi(static_cast<std::size_t>(needed), '\0');
            ToAnsi(text.data(), length, ansi.data(), needed, lost);
            if (!lost)
                return ansi;
        }
    }
    // Otherwise character by character, to tell which have no form.
    std::string ansi;
    for (std::size_t i = 0; i < text.size();) {
        const int units =
            IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
        char bytes[8];
        bool lost = false;
        const int done = ToAnsi(text.data() + i, units, bytes, sizeof bytes, lost);
        if (done <= 0 || lost)
            ansi += kNoForm;
        else
            ansi.append(bytes, static_cast<std::size_t>(done));
        i += static_cast<std::size_t>(units);
    }
    return ansi;
}

std::u16string Utf16FromAnsi(std::string_view text)
{
    if (text.empty() || text.size() >= INT_MAX / 2)
        return u"";
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return u"";
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, reinterpret_cast<wchar_t*>(wide.data()),
                        needed);
    return wide;
}

} // namespace ks::fs
