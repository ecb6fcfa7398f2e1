#include "modinfo/TextScan.h"

#include <gtest/gtest.h>
#include <string>

namespace ks {
namespace {

struct ScanCase {
    const char* name;
    std::string text;
    std::size_t from;
    std::size_t lineByte;   // FindLineByte over [from, size)
    std::size_t copyAction; // FindCopyAction over [from, size)
};

// Short texts run the byte-at-a-time tail; longer ones the word-at-a-time
// scan, with the byte that matters in its first, middle or last byte, or in
// the tail after whole words.
const ScanCase kCases[] = {
    {"empty", "", 0, 0, 0},
    {"no break", "abc", 0, 3, 3},
    {"CR LF, short", "ab\r\ncd", 0, 2, 6},
    {"LF alone", "ab\ncd", 0, 2, 2},
    {"CR alone", "ab\rcd", 0, 2, 2},
    {"CR at the very end", "ab\r", 0, 2, 2},
    {"Ctrl+Z", std::string("ab\x1a", 3), 0, 2, 2},
    {"from the middle", "a\nbc\nd", 2, 4, 4},
    {"no break, three words", std::string(24, 'x'), 0, 24, 24},
    {"CR LF pairs across words", "line one\r\nline two\r\nline three\r\n", 0, 8, 32},
    {"CR LF split between words", "1234567\r\n2345678\r\n", 0, 7, 18},
    {"LF alone in the second word", "12345678abc\ndefghij", 0, 11, 11},
    {"CR alone in the second word", "12345678abc\rdefghij", 0, 11, 11},
    {"CR LF then a lone LF", "1234567\r\n234\n5678abcdefgh", 0, 7, 12},
    {"Ctrl+Z in a word",
     std::string("12345678\x1a"
                 "2345678",
                 16),
     0, 8, 8},
    {"byte 27 passes", std::string(9, '\x1b') + "\n", 0, 9, 9},
    {"CR LF in the tail", "12345678ab\r\n", 0, 10, 12},
};

TEST(TextScanTest, FindsTheBytesThatMatter)
{
    for (const ScanCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindLineByte(c.text.data(), c.from, c.text.size()), c.lineByte);
        EXPECT_EQ(FindCopyAction(c.text.data(), c.from, c.text.size()), c.copyAction);
    }
}

} // namespace
} // namespace ks
