// The ANSI code page of the platform layer, with the same expectations for
// the POSIX side's Windows-1252 and for Windows' own (under Wine, whose code
// page is Windows-1252 by default).

#include "fs/CodePage.h"

#include "fs/Unicode.h"

#include <gtest/gtest.h>
#include <string>

namespace ks::fs {
namespace {

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Utf16FromAnsi("\x80") != u"\u20AC")
            GTEST_SKIP() << "the ANSI code page is not Windows-1252";
    }
};

TEST_F(CodePageTest, EachCharacterOfTheCodePageKeepsItsOwnForm)
{
    std::string ansi;
    for (int byte = 1; byte < 256; ++byte)
        ansi += static_cast<char>(byte);
    const std::u16string wide = Utf16FromAnsi(ansi);
    ASSERT_EQ(wide.size(), ansi.size());
    EXPECT_EQ(wide[0x41 - 1], u'A');
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
    EXPECT_EQ(wide[0x8A - 1], u'\u0160');
    EXPECT_EQ(wide[0x9F - 1], u'\u0178');
    EXPECT_EQ(wide[0xE9 - 1], u'\u00E9');
    EXPECT_EQ(AnsiFromUtf16(wide), ansi);
    EXPECT_EQ(AnsiFromUtf16(u""), "");
    EXPECT_EQ(Utf16FromAnsi(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

// A character the code page lacks becomes the stand-in, one for each, never a
// look-alike ("ŉ" would otherwise become "n", "✓" "v"), wherever it stands.
TEST_F(CodePageTest, ACharacterWithNoFormIsTheStandInNeverALookAlike)
{
    const std::string none(1, kNoForm);
    EXPECT_EQ(AnsiFromUtf16(u"\u03A9mega"), none + "mega");
    EXPECT_EQ(AnsiFromUtf16(u"caf\u00E9 \u4E2D\u0149\u2713"), "caf\xE9 " + none + none + none);
    // Beyond the first 65,536 characters: two units, one character.
    EXPECT_EQ(AnsiFromUtf16(u"a\U0001F600b"), "a" + none + "b");
    // An unpaired surrogate is no character at all.
    EXPECT_EQ(AnsiFromUtf16(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a" + none + "b");
    EXPECT_EQ(AnsiFromUtf16(std::u16string(1, char16_t(0xDC41))), none);
}

// The program's UTF-8 and the wide calls' UTF-16, both ways, whatever the
// code page: every character keeps its form; what is no character becomes
// what names no file.
TEST(UnicodeTest, Utf8AndUtf16TurnIntoEachOtherWithoutLoss)
{
    const std::u16string text = u"Kestrane \u041C\u043E\u0434 \u8868 \U0001F600 caf\u00E9";
    const std::string utf8 = Utf8FromUtf16(text);
    EXPECT_EQ(utf8, "Kestrane \u041C\u043E\u0434 \u8868 \U0001F600 caf\u00E9");
    EXPECT_TRUE(IsUtf8(utf8));
    EXPECT_EQ(Utf16FromUtf8(utf8), text);
    EXPECT_EQ(Utf16Length(utf8), text.size());
    // An unpaired surrogate names no file; a byte of no sequence becomes one.
    EXPECT_EQ(Utf8FromUtf16(std::u16string(u"a") + char16_t(0xD800) + u"b"),
              std::string("a") + kNoForm + "b");
    EXPECT_EQ(Utf16FromUtf8("a\xFF"), std::u16string(u"a") + char16_t(0xDCFF));
    EXPECT_FALSE(IsUtf8("a\xFF"));
    EXPECT_FALSE(IsUtf8("\xC0\xAF")); // an overlong "/"
}

// Capitals as Windows compares names: the small letters of Latin, Greek and
// Cyrillic have them; other scripts and signs stay as they are.
TEST(UnicodeTest, CapitalsAreThoseWindowsComparesNamesBy)
{
    const struct {
        const char* text;
        const char* capitals;
    } cases[] = {
        {"palace.xbf", "PALACE.XBF"},
        {"caf\u00E9 \u00FF \u00F7", "CAF\u00C9 \u0178 \u00F7"},
        {"\u0101\u013A\u017E", "\u0100\u0139\u017D"},
        {"\u03C9mega \u03C2 \u03AC", "\u03A9MEGA \u03A3 \u0386"},
        {"\u0434\u043E\u043C \u0451 \u0461", "\u0414\u041E\u041C \u0401 \u0460"},
        {"\uFF41 \u8868 \U0001F600 \u00DF", "\uFF21 \u8868 \U0001F600 \u00DF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(InCapitals(c.text), c.capitals);
        EXPECT_EQ(InCapitals(c.capitals), c.capitals);
    }
}

} // namespace
} // namespace ks::fs
