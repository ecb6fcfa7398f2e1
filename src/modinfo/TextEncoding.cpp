#include "modinfo/TextEncoding.h"

#include "fs/CodePage.h"
#include "modinfo/TextScan.h"

#include <algorithm>
#include <cstring>

namespace ks {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The length of the valid UTF-8 sequence at `at`, with its character in
// `code`; 0 when there is none (an overlong form, a surrogate, beyond
// U+10FFFF, cut short).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;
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
        code = (code << 6) | (next & 0x3Fu);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(std::string_view text)
{
    char32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at, code);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

void AppendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
        return;
    }
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FFu));
}

// A byte of no valid sequence becomes an unpaired surrogate, which has no
// form in any code page.
std::u16string Utf16FromUtf8(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    char32_t code = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceAt(text, at, code);
        if (length == 0) {
            wide += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        AppendUtf16(wide, code);
        at += length;
    }
    return wide;
}

void AppendUtf8(std::string& out, char32_t code)
{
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

std::string Utf8FromUtf16(std::u16string_view wide)
{
    std::string text;
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            AppendUtf8(text, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                 (static_cast<char32_t>(wide[i + 1]) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(text, unit);
        }
    }
    return text;
}

bool IsUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

} // namespace

TextEncoding EncodingOf(std::string_view bytes)
{
    if (bytes.starts_with(kUtf8Mark))
        return TextEncoding::Utf8WithBom;
    if (bytes.starts_with(kUtf16LeMark))
        return TextEncoding::Utf16Le;
    if (bytes.starts_with(kUtf16BeMark))
        return TextEncoding::Utf16Be;
    const std::string_view text = bytes.substr(0, bytes.find(kCtrlZ));
    return !IsAscii(text) && IsUtf8(text) ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

std::string_view ByteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8WithBom: return kUtf8Mark;
    case TextEncoding::Utf16Le: return kUtf16LeMark;
    case TextEncoding::Utf16Be: return kUtf16BeMark;
    case TextEncoding::Ansi:
    case TextEncoding::Utf8: break;
    }
    return "";
}

std::string Encoded(std::string_view ansi, TextEncoding encoding)
{
    if (encoding == TextEncoding::Ansi || (!IsUtf16(encoding) && IsAscii(ansi)))
        return std::string(ansi);
    const std::u16string wide = fs::Utf16FromAnsi(ansi);
    if (!IsUtf16(encoding))
        return Utf8FromUtf16(wide);
    const bool littleEndian = encoding == TextEncoding::Utf16Le;
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (const char16_t unit : wide) {
        const char low = static_cast<char>(unit & 0xFFu);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

DecodedText::DecodedText(std::string bytes)
    : bytes_(std::move(bytes)), encoding_(EncodingOf(bytes_))
{
    unit_ = IsUtf16(encoding_) ? 2 : 1;
    next_ = ByteOrderMark(encoding_).size();
    // A last byte of no whole unit is no character.
    end_ = next_ + (bytes_.size() - next_) / unit_ * unit_;
    for (std::size_t at = next_; at < end_; at += unit_)
        if (IsUnit(at, kCtrlZ)) {
            end_ = at;
            break;
        }
}

bool DecodedText::IsUnit(std::size_t at, char c) const
{
    if (unit_ == 1)
        return bytes_[at] == c;
    const bool littleEndian = encoding_ == TextEncoding::Utf16Le;
    return bytes_[at + (littleEndian ? 0 : 1)] == c && bytes_[at + (littleEndian ? 1 : 0)] == '\0';
}

void DecodedText::NextLine(std::size_t& begin, std::size_t& end)
{
    begin = std::min(next_, end_);
    end = begin;
    if (unit_ == 1) {
        const void* found = std::memchr(bytes_.data() + begin, '\n', end_ - begin);
        end = found != nullptr
                  ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data())
                  : end_;
    } else {
        while (end < end_ && !IsUnit(end, '\n'))
            end += unit_;
    }
    next_ = end < end_ ? end + unit_ : end_;
}

void DecodedText::ReadRawLine(std::string& line)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    NextLine(begin, end);
    if (unit_ == 1) {
        line.assign(bytes_, begin, end - begin);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        return;
    }
    line.clear();
    for (std::size_t at = begin; at < end; at += unit_) {
        // A CR is never part of a line.
        if (!IsUnit(at, '\r'))
            line.append(bytes_, at, unit_);
    }
}

std::string AnsiFromUtf8(std::string_view text)
{
    return IsAscii(text) ? std::string(text) : fs::AnsiFromUtf16(Utf16FromUtf8(text));
}

void DecodedText::ReadLine(std::string& line)
{
    ReadRawLine(line);
    switch (encoding_) {
    case TextEncoding::Ansi: return;
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithBom:
        if (!IsAscii(line))
            line = fs::AnsiFromUtf16(Utf16FromUtf8(line));
        return;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool littleEndian = encoding_ == TextEncoding::Utf16Le;
        std::u16string wide(line.size() / 2, u'\0');
        for (std::size_t i = 0; i < wide.size(); ++i) {
            const auto first = static_cast<unsigned char>(line[2 * i]);
            const auto second = static_cast<unsigned char>(line[2 * i + 1]);
            wide[i] =
                static_cast<char16_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
        }
        line = fs::AnsiFromUtf16(wide);
        return;
    }
    }
}

bool HoldsNoAnsiForm(const std::string& line)
{
    return line.find(fs::kNoAnsiForm) != std::string::npos;
}

} // namespace ks
