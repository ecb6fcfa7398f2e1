// The ANSI code page of the platform layer, with the same expectations for
// the POSIX side's Windows-1252 and for Windows' own (under Wine, whose code
// page is Windows-1252 by default).

#include "fs/CodePage.h"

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

} // namespace
} // namespace ks::fs
