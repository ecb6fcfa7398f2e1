#include "modinfo/TextEncoding.h"

#include "fs/CodePage.h"
#include "fs/Unicode.h"
#include "modinfo/TextScan.h"

#include <algorithm>
#include <cstring>

namespace ks {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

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
    return !fs::IsAscii(text) && fs::IsUtf8(text) ? TextEncoding::Utf8 : TextEncoding::Ansi;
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

std::string Encoded(std::string_view text, TextEncoding encoding)
{
    if (fs::IsAscii(text) && !IsUtf16(encoding))
        return std::string(text);
    if (encoding == TextEncoding::Ansi)
        return fs::AnsiFromUtf8(text);
    if (!IsUtf16(encoding))
        return std::string(text);
    const std::u16string wide = fs::Utf16FromUtf8(text);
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

bool CanEncode(std::string_view text, TextEncoding encoding)
{
    return encoding != TextEncoding::Ansi || fs::HasAnsiForm(text);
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

void DecodedText::ReadLine(std::string& line)
{
    ReadRawLine(line);
    switch (encoding_) {
    case TextEncoding::Ansi: line = fs::Utf8FromAnsi(line); return;
    case TextEncoding::Utf8: return; // the whole text is valid UTF-8
    case TextEncoding::Utf8WithBom:
        // The mark alone tells: a byte of no valid sequence is no character.
        if (!fs::IsUtf8(line))
            line = fs::Utf8FromUtf16(fs::Utf16FromUtf8(line));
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
        line = fs::Utf8FromUtf16(wide);
        return;
    }
    }
}

bool HoldsNoForm(const std::string& line)
{
    return line.find(fs::kNoForm) != std::string::npos;
}

} // namespace ks
