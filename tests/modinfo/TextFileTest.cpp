#include "modinfo/TextFile.h"

#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "support/FaultSweep.h"
#include "support/IoError.h"
#include "support/TestFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::IoErrorOf;
using test::ReadBytes;
using test::WriteBytes;

// Bytes from a literal that may hold NUL.
template <std::size_t N> std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

class TextFileTest : public ::testing::Test {
protected:
    test::TestFolder folder_;
};

struct CopyCase {
    const char* name;
    std::string source;
    std::string target;
};

// The buffers are 64 KiB: cases that put a CR, a LF or a byte 26 right at a
// buffer's edge catch a reader that loses its place between two refills.
const std::string kFullBuffer(64 * 1024, 'x');

const std::vector<CopyCase> kCopyCases = {
    {"empty source gives an empty target", "", ""},
    {"LF becomes CR LF, last line gains one", "a\nb", "a\r\nb\r\n"},
    {"CR LF lines and an empty line survive", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"},
    {"mixed breaks", "a\nb\r\nc\n\n", "a\r\nb\r\nc\r\n\r\n"},
    {"a lone CR is dropped", "a\rb\r\n", "ab\r\n"},
    {"CR CR LF is one break", "a\r\r\nb", "a\r\nb\r\n"},
    {"a CR at the very end is dropped", "a\r", "a\r\n"},
    // The CR is a byte left, so the end test is false and one empty line follows.
    {"a lone CR after the last break", "a\r\n\r", "a\r\n\r\n"},
    {"a single break is one empty line", "\n", "\r\n"},
    {"byte 26 where a line begins ends the copy",
     "a\r\nb\r\n\x1a"
     "c\r\n",
     "a\r\nb\r\n"},
    {"byte 26 at the start",
     "\x1a"
     "abc",
     ""},
    {"byte 26 inside a line ends the line and the file",
     "ab\x1a"
     "cd\r\nef\r\n",
     "ab\r\n"},
    {"NUL and high bytes pass through", Bytes("a\0\xff\x80\r\n\0\n"),
     Bytes("a\0\xff\x80\r\n\0\r\n")},
    {"CR LF split across buffers", kFullBuffer.substr(1) + "\r\ny",
     kFullBuffer.substr(1) + "\r\ny\r\n"},
    {"CR alone at the end of a buffer", kFullBuffer.substr(1) + "\rz\n",
     kFullBuffer.substr(1) + "z\r\n"},
    {"byte 26 first in the second buffer",
     kFullBuffer + "\x1a"
                   "q",
     kFullBuffer + "\r\n"},
};

TEST_F(TextFileTest, CopyFollowsTheLineRules)
{
    for (const CopyCase& c : kCopyCases) {
        SCOPED_TRACE(c.name);
        WriteBytes("source.txt", c.source);
        // An existing, longer target is replaced completely.
        WriteBytes("target.txt", std::string(200000, 'o'));
        CopyTextFile("source.txt", "TARGET.TXT");
        EXPECT_EQ(ReadBytes("target.txt"), c.target);
        EXPECT_EQ(ReadBytes("source.txt"), c.source);
    }
}

// The copy works a block at a time; it must give exactly what reading and
// writing line by line gives, wherever the buffers happen to split the data.
TEST_F(TextFileTest, CopyMatchesTheLineByLineLoop)
{
    std::mt19937 random(20240601);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', 26};
    for (const std::size_t size : {1u, 2u, 3u, 7u, 40u, 200u, 70000u, 140000u}) {
        for (int round = 0; round < 20; ++round) {
            std::string source;
            for (std::size_t i = 0; i < size; ++i)
                source += random() % 8 == 0 ? alphabet[random() % 7] : 'x';
            // Byte 26 rarely, so that most rounds get past it.
            if (round % 2 == 0)
                std::replace(source.begin(), source.end(), '\x1a', 'y');
            WriteBytes("source.txt", source);

            TextFile from;
            from.Reset("source.txt");
            TextFile to;
            to.Rewrite("loop.txt");
            while (!from.Eof())
                to.WriteLine(from.ReadLine());
            from.Close();
            to.Close();

            CopyTextFile("source.txt", "copy.txt");
            ASSERT_EQ(ReadBytes("copy.txt"), ReadBytes("loop.txt")) << "size " << size;
        }
    }
}

TEST_F(TextFileTest, LongLinesAreCopiedWhole)
{
    // Shorter and longer than the buffers, so a line grows over many refills.
    for (const std::size_t length : {5000u, 300000u}) {
        std::string line;
        for (std::size_t i = 0; i < length; ++i)
            line += static_cast<char>('a' + i % 26);
        WriteBytes("long.txt", line);
        CopyTextFile("long.txt", "copy.txt");
        EXPECT_EQ(ReadBytes("copy.txt"), line + "\r\n") << length;
    }
}

TEST_F(TextFileTest, MissingSourceCopiesNothing)
{
    test::MakeFolder("folder.txt");
    for (const char* source : {"missing.txt", "folder.txt", "nowhere\\missing.txt"}) {
        SCOPED_TRACE(source);
        CopyTextFile(source, "new.txt");
        EXPECT_FALSE(test::IsFile("new.txt"));
        WriteBytes("old.txt", "kept\n");
        CopyTextFile(source, "old.txt");
        EXPECT_EQ(ReadBytes("old.txt"), "kept\n");
    }
}

TEST_F(TextFileTest, FailedOpensRaiseTheirMessages)
{
    WriteBytes("source.txt", "line\r\n");
    test::MakeFolder("folder");
    WriteBytes("locked.txt", "old\n");
    ASSERT_EQ(fs::SetReadOnly("locked.txt", true), fs::kErrorSuccess);

    EXPECT_EQ(IoErrorOf([] { CopyTextFile("source.txt", "nowhere\\target.txt"); }),
              "Invalid filename");
    EXPECT_FALSE(test::IsFolder("nowhere"));
    EXPECT_EQ(IoErrorOf([] { CopyTextFile("source.txt", "locked.txt"); }), "File access denied");
    EXPECT_EQ(ReadBytes("locked.txt"), "old\n");
    EXPECT_EQ(IoErrorOf([] { CopyTextFile("source.txt", "folder"); }), "File access denied");

    TextFile file;
    EXPECT_EQ(IoErrorOf([&] { file.Reset("missing.txt"); }), "File not found");
    EXPECT_EQ(IoErrorOf([&] { file.Reset("nowhere\\source.txt"); }), "Invalid filename");
    // A failed open leaves the file closed, even when one was open before.
    file.Reset("source.txt");
    EXPECT_THROW(file.Rewrite("locked.txt"), fs::EInOutError);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(IoErrorOf([&] { file.ReadLine(); }), "I/O error 103");
    EXPECT_EQ(IoErrorOf([&] { file.Close(); }), "I/O error 103");
}

TEST_F(TextFileTest, ReadingAtTheEndGivesEmptyLines)
{
    WriteBytes("a.txt", "one\r\ntwo");
    WriteBytes("b.txt", "one\n\x1a"
                        "two\r\n");
    for (const char* path : {"a.txt", "b.txt"}) {
        SCOPED_TRACE(path);
        TextFile file;
        file.Reset(path);
        EXPECT_FALSE(file.Eof());
        EXPECT_EQ(file.ReadLine(), "one");
        if (std::string(path) == "a.txt") {
            EXPECT_FALSE(file.Eof());
            EXPECT_EQ(file.ReadLine(), "two");
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(file.Eof());
            EXPECT_EQ(file.ReadLine(), "");
        }
        EXPECT_EQ(IoErrorOf([&] { file.WriteLine("x"); }), "I/O error 105");
        file.Close();
    }
}

TEST_F(TextFileTest, FlushPutsWrittenLinesOnDisk)
{
    TextFile file;
    file.Rewrite("out.txt");
    file.WriteLine("first");
    file.WriteLine("");
    EXPECT_EQ(ReadBytes("out.txt"), "");
    file.Flush();
    EXPECT_EQ(ReadBytes("out.txt"), "first\r\n\r\n");
    EXPECT_EQ(IoErrorOf([&] { file.Eof(); }), "I/O error 104");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, EveryFailingOperationOfACopyRaisesItsCode)
{
    constexpr fs::ErrorCode kInjected = fs::kErrorSharingViolation;
    // Several buffers' worth, so that reads and writes happen more than once.
    std::string source;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        source += "line " + std::to_string(i) + "\n";
        expected += "line " + std::to_string(i) + "\r\n";
    }
    WriteBytes("source.txt", source);

    test::SweepAllFaults(
        kInjected, [] { fs::BestEffort(fs::DeleteOneFile("target.txt")); },
        [] { CopyTextFile("source.txt", "target.txt"); },
        [&](const test::FaultedRun& run) {
            EXPECT_EQ(ReadBytes("source.txt"), source);
            if (!run.fired) {
                EXPECT_EQ(run.raised, fs::kErrorSuccess);
                EXPECT_EQ(ReadBytes("target.txt"), expected);
            } else if (run.op == fs::FaultOp::Exists) {
                // A failed existence test reads as a missing source.
                EXPECT_EQ(run.raised, fs::kErrorSuccess);
                EXPECT_FALSE(test::IsFile("target.txt"));
            } else {
                EXPECT_EQ(run.raised, kInjected);
            }
        });
}

} // namespace
} // namespace ks
