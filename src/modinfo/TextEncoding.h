#pragma once

// The encodings a text editor saves a text file in (Notepad: "ANSI",
// "Unicode", "Unicode big endian", "UTF-8 with BOM" and "UTF-8", its default
// today), and a file's lines in UTF-8, the program's own strings, whatever it
// was saved in. For KSinfo.dat, which players edit: every other file of the
// program is bytes (TextFile.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace ks {

enum class TextEncoding {
    Ansi,        // bytes in the ANSI code page
    Utf8,        // UTF-8 without a byte-order mark
    Utf8WithBom, // UTF-8 after the mark EF BB BF
    Utf16Le,     // UTF-16, least significant byte first, after the mark FF FE
    Utf16Be,     // UTF-16, most significant byte first, after the mark FE FF
};

// The encoding of a file's bytes. A byte-order mark tells; without one, a
// text that is valid UTF-8 and holds a character beyond ASCII is UTF-8, and
// any other (plain ASCII, or not UTF-8) is ANSI. Only the text before the
// end-of-file byte 26 counts.
TextEncoding EncodingOf(std::string_view bytes);

// The mark a file in `encoding` starts with (none for ANSI and UTF-8).
std::string_view ByteOrderMark(TextEncoding encoding);

// UTF-8 text in `encoding`, without a mark. A character that the ANSI code
// page lacks becomes fs::kNoForm there (CanEncode tells beforehand).
std::string Encoded(std::string_view text, TextEncoding encoding);

// Whether `encoding` has every character of `text` (UTF-8): every encoding
// but ANSI has them all.
bool CanEncode(std::string_view text, TextEncoding encoding);

// The lines of a file's bytes by the rules of TextFile.h (a line ends at LF or
// CR LF, a lone CR is dropped, the character 26 ends the file), each in UTF-8
// (an ANSI file read by the ANSI code page). A character of none (an unpaired
// surrogate of UTF-16) is fs::kNoForm in it: such a name names no file.
class DecodedText {
public:
    explicit DecodedText(std::string bytes);

    TextEncoding Encoding() const { return encoding_; }
    bool AtEnd() const { return next_ >= end_; }

    // The next line in UTF-8; an empty one at the end.
    void ReadLine(std::string& line);
    // The next line as the file holds it (its mark left out), without its
    // line break and CRs: written back in the same encoding, it keeps every
    // byte as it was. An empty one at the end.
    void ReadRawLine(std::string& line);

private:
    // The next line's bytes, from `begin` to `end`; moves on past its break.
    void NextLine(std::size_t& begin, std::size_t& end);
    bool IsUnit(std::size_t at, char c) const;

    std::string bytes_;
    TextEncoding encoding_;
    std::size_t unit_ = 1; // bytes per code unit
    std::size_t next_ = 0; // where the next line begins
    std::size_t end_ = 0;  // where the text ends
};

// Whether a line read from a DecodedText holds a character of no form (or a
// NUL of its own): it names no file.
bool HoldsNoForm(const std::string& line);

// Why such an entry of KSinfo.dat names no file, for the report; the box shows
// the stand-in as "?".
inline constexpr const char* kNoFormReason =
    "Its name has a character (shown as \"?\") that no file name can hold: give the file a "
    "name without it, in the mod folder and in \"KSinfo.dat\".";

} // namespace ks
