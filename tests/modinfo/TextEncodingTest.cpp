// KSinfo.dat as an editor saves it: in the ANSI code page, as UTF-8 with or
// without a byte-order mark, or as UTF-16 ("Unicode"). Every reader sees the
// same lines in UTF-8, and a rewrite keeps the encoding and every other line
// byte for byte (an ANSI file that cannot spell a new line becomes UTF-8 with
// its mark). The expected bytes are made here, independently
// of the program's own conversions; the ANSI code page is Windows-1252 (the
// POSIX side's, and Wine's by default).

#include "modinfo/TextEncoding.h"

#include "fs/CodePage.h"
#include "modinfo/GameFolder.h"
#include "modinfo/ModInfo.h"
#include "modinfo/TextFile.h"
#include "support/TestFolder.h"
#include "ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Bytes from a literal that may hold NUL.
template <std::size_t N> std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

std::string Utf8Of(const std::u16string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | (code >> 6));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes += static_cast<char>(0xE0 | (code >> 12));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (code >> 18));
            bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

// A file of `lines`, each ended by CR LF, as an editor saves it.
std::string FileOf(const std::vector<std::u16string>& lines, TextEncoding encoding)
{
    std::u16string text;
    for (const auto& line : lines)
        text += line + u"\r\n";
    switch (encoding) {
    case TextEncoding::Ansi: {
        // The characters of these tests that Windows-1252 has.
        std::string bytes;
        for (const char16_t c : text)
            bytes += c == u'\u2013' ? '\x96' : static_cast<char>(c);
        return bytes;
    }
    case TextEncoding::Utf8: return Utf8Of(text);
    case TextEncoding::Utf8WithBom: return "\xEF\xBB\xBF" + Utf8Of(text);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool le = encoding == TextEncoding::Utf16Le;
        std::string bytes = le ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t c : text) {
            bytes += static_cast<char>(le ? c & 0xFF : c >> 8);
            bytes += static_cast<char>(le ? c >> 8 : c & 0xFF);
        }
        return bytes;
    }
    }
    return "";
}

std::vector<std::string> DecodedLines(const std::string& path)
{
    TextFile file;
    file.ResetDecoded(path);
    std::vector<std::string> lines;
    while (!file.Eof())
        lines.push_back(file.ReadLine());
    file.Close();
    return lines;
}

// The lines of the byte reader, each turned from Windows-1252 into UTF-8.
std::vector<std::string> ByteLines(const std::string& path)
{
    TextFile file;
    file.Reset(path);
    std::vector<std::string> lines;
    while (!file.Eof())
        lines.push_back(fs::Utf8FromAnsi(file.ReadLine()));
    file.Close();
    return lines;
}

class TextEncodingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fs::Utf16FromAnsi("\x80\xE9") != u"\u20AC\u00E9")
            GTEST_SKIP() << "the ANSI code page is not Windows-1252";
    }

    test::TestFolder folder_;
    ui::headless::Session ui_;
};

struct EncodingCase {
    const char* name;
    TextEncoding encoding;
};

const std::vector<EncodingCase> kEncodings = {
    {"ANSI", TextEncoding::Ansi},
    {"UTF-8", TextEncoding::Utf8},
    {"UTF-8 with a mark", TextEncoding::Utf8WithBom},
    {"UTF-16 (Unicode)", TextEncoding::Utf16Le},
    {"UTF-16 big endian", TextEncoding::Utf16Be},
};

// Line 2 "[Empty]" is recognised, every reader sees the names in UTF-8, and
// each rewrite of line 1 or 2 changes that line alone, in the file's encoding.
TEST_F(TextEncodingTest, EveryEncodingIsReadAsTextAndRewrittenAsItCame)
{
    for (const EncodingCase& c : kEncodings) {
        SCOPED_TRACE(c.name);
        const bool unicode = c.encoding != TextEncoding::Ansi;
        std::vector<std::u16string> lines = {u"Unactive", u"[Empty]", u"Kestrane \u2013 caf\u00E9",
                                             u"Pal\u00E9ce.xbf"};
        if (unicode) {
            // Greek capital omega; a CJK character; one beyond the first
            // 65,536 (two UTF-16 units): none has a form in Windows-1252.
            lines.insert(lines.end(),
                         {u"\u03A9mega.xbf", u"\u4E2D.tga", u"\U0001F600.wav", u"\u2713 \u0149"});
        }
        lines.push_back(u"<textures>");
        std::vector<std::string> utf8;
        for (const auto& line : lines)
            utf8.push_back(Utf8Of(line));
        const std::string original = FileOf(lines, c.encoding);
        WriteBytes("KSinfo.dat", original);

        EXPECT_EQ(DecodedLines("KSinfo.dat"), utf8);
        EXPECT_FALSE(ReadIsModActive());
        EXPECT_FALSE(GamePathRecorded());

        SetInfoValue(kStatusKey, kActive);
        lines[0] = u"Active";
        EXPECT_EQ(ReadBytes("KSinfo.dat"), FileOf(lines, c.encoding));
        EXPECT_TRUE(ReadIsModActive());

        SetInfoValue(kGamePathKey, "C:\\Spi\u00E9le\\Emperor\\");
        lines[1] = u"C:\\Spi\u00E9le\\Emperor\\";
        EXPECT_EQ(ReadBytes("KSinfo.dat"), FileOf(lines, c.encoding));
        EXPECT_TRUE(GamePathRecorded());
        EXPECT_EQ(GetGamePath(), "C:\\Spi\u00E9le\\Emperor\\");

        // Back as it was: byte for byte.
        SetInfoValue(kStatusKey, kUnactive);
        SetInfoValue(kGamePathKey, kEmptyGamePath);
        EXPECT_EQ(ReadBytes("KSinfo.dat"), original);
        EXPECT_EQ(test::ListFolder(folder_.Path()), "KSinfo.dat");
    }
}

// A game folder that the ANSI code page cannot spell turns an ANSI file into
// UTF-8 with its mark, every line the same characters; Notepad and the program
// read it as they did.
TEST_F(TextEncodingTest, AnAnsiFileThatCannotSpellTheGameFolderBecomesUtf8)
{
    const std::vector<std::u16string> lines = {
        u"Unactive", u"[Empty]", u"Kestrane \u2013 caf\u00E9", u"Pal\u00E9ce.xbf", u"<textures>"};
    WriteBytes("KSinfo.dat", FileOf(lines, TextEncoding::Ansi));
    SetInfoValue(kGamePathKey, "D:\\\u0418\u0433\u0440\u044B\\Emperor\\");
    std::vector<std::u16string> after = lines;
    after[1] = u"D:\\\u0418\u0433\u0440\u044B\\Emperor\\";
    EXPECT_EQ(ReadBytes("KSinfo.dat"), FileOf(after, TextEncoding::Utf8WithBom));
    EXPECT_EQ(GetGamePath(), "D:\\\u0418\u0433\u0440\u044B\\Emperor\\");
    // And stays so: a value it could spell again changes only its line.
    SetInfoValue(kGamePathKey, kEmptyGamePath);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), FileOf(lines, TextEncoding::Utf8WithBom));
}

// The line rules hold in every encoding: LF alone ends a line, a lone CR is
// dropped, the character 26 ends the file, a missing last break is no loss;
// a rewrite gives every line its CR LF, as for an ANSI file.
TEST_F(TextEncodingTest, TheLineRulesHoldInEveryEncoding)
{
    const std::u16string text = u"Unactive\n[Empty]\r\nc\u00E9\rd\r\r\ne\u001Agone\r\n";
    const std::vector<std::string> utf8 = {"Unactive", "[Empty]", "c\u00E9d", "e"};
    for (const EncodingCase& c : kEncodings) {
        if (c.encoding == TextEncoding::Ansi)
            continue;
        SCOPED_TRACE(c.name);
        std::string file = FileOf({text}, c.encoding);
        // Without its final CR LF.
        file.resize(
            file.size() -
            (c.encoding == TextEncoding::Utf16Le || c.encoding == TextEncoding::Utf16Be ? 4 : 2));
        WriteBytes("KSinfo.dat", file);
        EXPECT_EQ(DecodedLines("KSinfo.dat"), utf8);
        SetInfoValue(kStatusKey, kActive);
        EXPECT_EQ(ReadBytes("KSinfo.dat"),
                  FileOf({u"Active", u"[Empty]", u"c\u00E9d", u"e"}, c.encoding));
    }
}

TEST_F(TextEncodingTest, TheEncodingIsTakenFromTheMarkOrFromValidUtf8)
{
    const std::vector<std::pair<std::string, TextEncoding>> cases = {
        {"", TextEncoding::Ansi},
        {"Unactive\r\n[Empty]\r\n", TextEncoding::Ansi},
        {"Pal\xC3\xA9"
         "ce.xbf",
         TextEncoding::Utf8},
        {"\xE2\x9C\x93 \xF0\x9F\x98\x80", TextEncoding::Utf8},
        // What a Western ANSI file holds is no valid UTF-8, as a rule.
        {"Pal\xE9"
         "ce.xbf",
         TextEncoding::Ansi},
        {"caf\xC3\xA9 and caf\xE9", TextEncoding::Ansi},
        {"\xC3", TextEncoding::Ansi},             // cut short
        {"\xC0\xAF", TextEncoding::Ansi},         // an overlong "/"
        {"\xED\xA0\x80", TextEncoding::Ansi},     // a surrogate
        {"\xF4\x90\x80\x80", TextEncoding::Ansi}, // beyond U+10FFFF
        // Only the text before the end-of-file character counts.
        {"\xC3\xA9\x1A\xE9", TextEncoding::Utf8},
        {"\xE9\x1A\xC3\xA9", TextEncoding::Ansi},
        {"\xEF\xBB\xBF", TextEncoding::Utf8WithBom},
        {"\xEF\xBB\xBFUnactive", TextEncoding::Utf8WithBom},
        {"\xFF\xFE", TextEncoding::Utf16Le},
        {"\xFE\xFF\0U", TextEncoding::Utf16Be},
        // UTF-16 without a mark is bytes, NULs and all.
        {Bytes("U\0n\0"), TextEncoding::Ansi},
    };
    for (const auto& [bytes, encoding] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(EncodingOf(bytes), encoding);
    }
}

// What is not valid UTF-8 and has no mark is read by the ANSI code page, and a
// rewrite keeps every other byte; in a file with a UTF-8 mark, a byte of no
// valid sequence is a character of no form. A last byte of no whole
// UTF-16 unit is no character.
TEST_F(TextEncodingTest, InvalidTextIsReadByTheByteOrNamesNoFile)
{
    const std::string ansi = "Unactive\r\n[Empty]\r\nPal\xC3\xA9"
                             "ce\xE9.xbf\r\n\xFF\x80\r\n";
    WriteBytes("KSinfo.dat", ansi);
    EXPECT_EQ(DecodedLines("KSinfo.dat"), ByteLines("KSinfo.dat"));
    SetInfoValue(kStatusKey, kActive);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "Active" + ansi.substr(8));

    WriteBytes("KSinfo.dat", "\xEF\xBB\xBFUnactive\r\nPal\xFF"
                             "ce.xbf\r\n\xC3\r\n");
    EXPECT_EQ(DecodedLines("KSinfo.dat"),
              (std::vector<std::string>{"Unactive", Bytes("Pal\0ce.xbf"), Bytes("\0")}));
    SetInfoValue(kStatusKey, kActive);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "\xEF\xBB\xBF"
                                       "Active\r\nPal\xFF"
                                       "ce.xbf\r\n\xC3\r\n");

    WriteBytes("KSinfo.dat", Bytes("\xFF\xFEU\0\r\0\n\0x\0y"));
    EXPECT_EQ(DecodedLines("KSinfo.dat"), (std::vector<std::string>{"U", "x"}));
}

// A file of any bytes without a mark and not UTF-8 gives the same lines
// whether it is read as text or by the byte (and then by the code page): the
// two readers keep one set of rules.
TEST_F(TextEncodingTest, AnAnsiFileGivesTheLinesOfTheByteReader)
{
    std::mt19937 random(20240917);
    const char alphabet[] = {'a', '\r', '\n', '\r', '\n', 26, '\0', '\xE9'};
    for (const std::size_t size : {1u, 2u, 5u, 40u, 300u, 70000u}) {
        for (int round = 0; round < 20; ++round) {
            std::string bytes;
            for (std::size_t i = 0; i < size; ++i)
                bytes += random() % 6 == 0 ? alphabet[random() % 8] : 'x';
            if (round % 2 == 0)
                std::replace(bytes.begin(), bytes.end(), '\x1a', 'y');
            if (EncodingOf(bytes) != TextEncoding::Ansi)
                continue;
            WriteBytes("KSinfo.dat", bytes);
            ASSERT_EQ(DecodedLines("KSinfo.dat"), ByteLines("KSinfo.dat")) << "size " << size;
        }
    }
}

} // namespace
} // namespace ks
