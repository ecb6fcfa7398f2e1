// A kill point ends the process as if the plug were pulled at one change to
// disk. Each case runs its steps in a child process and looks at what the
// child left behind. Native only: Windows has no fork.

#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "support/KilledRun.h"
#include "support/OtherFileSystem.h"
#include "support/TestFolder.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ks::fs {
namespace {

namespace stdfs = std::filesystem;

// The name a move onto another file system writes its copy under.
constexpr const char* kPartial = "partial.tmp";
using test::RunKilledAt;
using test::WriteBytes;

class KillPointTest : public ::testing::Test {
protected:
    // Every folder and file below the working folder, with its bytes.
    static std::string Tree() { return test::Snapshot("."); }

    // Empties the working folder for the next run.
    static void Clear()
    {
        for (const auto& entry : stdfs::directory_iterator(".")) {
            stdfs::permissions(entry.path(), stdfs::perms::owner_write, stdfs::perm_options::add);
            stdfs::remove_all(entry.path());
        }
    }

    test::TestFolder folder_;
};

// Every kind of change, each killed before it happens: what is on disk is
// what the steps before it made, and a write is cut in the middle.
TEST_F(KillPointTest, TheProcessEndsBeforeTheNthChange)
{
    const auto steps = [] {
        File out;
        BestEffort(File::OpenWrite("Data.tmp", out));
        BestEffort(out.Write("0123456789", 10));
        BestEffort(out.Flush());
        BestEffort(out.Close());
        BestEffort(MoveOneFile("data.tmp", "Data.bin", kPartial));
        BestEffort(CreateFolder("Sub"));
        BestEffort(ReplaceOneFile("data.bin", "Old.bin"));
        BestEffort(SetReadOnly("old.bin", true));
        BestEffort(DeleteOneFile("Gone.txt"));
        BestEffort(RemoveFolder("sub"));
    };
    const std::string start = "Gone.txt=g\nOld.bin=old\n";
    const std::string moved = "Data.bin=0123456789\nGone.txt=g\nOld.bin=old\n";
    const std::string replaced = "Gone.txt=g\nOld.bin=0123456789\nSub/=\n";
    const struct {
        int n;
        int exitCode;
        std::string tree;
        bool readOnly; // Old.bin
    } cases[] = {
        {1, kKilledExitCode, start, false},
        {2, kKilledExitCode, "Data.tmp=01234\n" + start, false},
        {3, kKilledExitCode, "Data.tmp=0123456789\n" + start, false},
        {4, kKilledExitCode, moved, false},
        {5, kKilledExitCode, moved + "Sub/=\n", false},
        {6, kKilledExitCode, replaced, false},
        {7, kKilledExitCode, replaced, true},
        {8, kKilledExitCode, "Old.bin=0123456789\nSub/=\n", true},
        {9, 0, "Old.bin=0123456789\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("killed at change " + std::to_string(c.n));
        Clear();
        WriteBytes("Gone.txt", "g");
        WriteBytes("Old.bin", "old");
        EXPECT_EQ(RunKilledAt(c.n, KillMode::Kill, steps), c.exitCode);
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_EQ(IsReadOnly("old.bin"), c.readOnly);
    }
}

// A power cut also takes what was written and not yet flushed, whatever
// became of the file since: here it was closed and renamed.
TEST_F(KillPointTest, APowerCutLosesWhatWasNotFlushed)
{
    const auto steps = [](int flushAfter) {
        return [flushAfter] {
            File out;
            BestEffort(File::OpenWrite("Data.tmp", out));
            BestEffort(out.Write("01234", 5));
            if (flushAfter == 1)
                BestEffort(out.Flush());
            BestEffort(out.Write("56789", 5));
            if (flushAfter == 2)
                BestEffort(out.Flush());
            BestEffort(out.Close());
            BestEffort(MoveOneFile("data.tmp", "Data.bin", kPartial));
            BestEffort(CreateFolder("After"));
        };
    };
    const struct {
        KillMode mode;
        int flushAfter; // writes before the flush; 0: no flush
        int n;
        int exitCode;
        const char* tree;
    } cases[] = {
        {KillMode::PowerCut, 0, 5, kKilledExitCode, "Data.bin=\n"},
        {KillMode::PowerCut, 1, 5, kKilledExitCode, "Data.bin=01234\n"},
        {KillMode::PowerCut, 2, 5, kKilledExitCode, "Data.bin=0123456789\n"},
        {KillMode::PowerCut, 1, 3, kKilledExitCode, "Data.tmp=01234\n"},
        {KillMode::PowerCut, 0, 6, 0, "After/=\nData.bin=0123456789\n"},
        {KillMode::Kill, 0, 5, kKilledExitCode, "Data.bin=0123456789\n"},
        {KillMode::Kill, 1, 3, kKilledExitCode, "Data.tmp=0123456\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode == KillMode::PowerCut ? "power cut" : "kill") + " at " +
                     std::to_string(c.n) + ", flushed after write " + std::to_string(c.flushAfter));
        Clear();
        EXPECT_EQ(RunKilledAt(c.n, c.mode, steps(c.flushAfter)), c.exitCode);
        EXPECT_EQ(Tree(), c.tree);
    }
}

// A move onto another file system copies. Wherever it stops, killed or by a
// power cut, in the middle of its writes too, the source is whole or the
// target is, and beside the target there is at most a partial copy, which
// the move made again writes over.
TEST_F(KillPointTest, AMoveAcrossFileSystemsLeavesAWholeFileWhereverItStops)
{
    const test::OtherFileSystemFolder other;
    if (other.Path().empty())
        GTEST_SKIP() << "no second file system";
    const std::string source = other.Path() + "Big.bin";
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += static_cast<char>(i * 7);
    const auto steps = [&] { BestEffort(MoveOneFile(source, "Here.bin", kPartial)); };
    for (const KillMode mode : {KillMode::Kill, KillMode::PowerCut}) {
        bool cutInTheMiddle = false;
        int exitCode = kKilledExitCode;
        for (int n = 1; exitCode == kKilledExitCode && n < 100; ++n) {
            SCOPED_TRACE(std::string(mode == KillMode::PowerCut ? "power cut" : "kill") + " at " +
                         std::to_string(n));
            Clear();
            stdfs::remove(source);
            WriteBytes(source, bytes);
            exitCode = RunKilledAt(n, mode, steps);
            ASSERT_TRUE(exitCode == kKilledExitCode || exitCode == 0) << exitCode;

            const bool sourceWhole = test::ReadBytes(source) == bytes;
            const bool targetWhole = test::ReadBytes("Here.bin") == bytes;
            EXPECT_TRUE(sourceWhole || targetWhole);
            EXPECT_TRUE(sourceWhole || !test::IsFile(source));
            EXPECT_TRUE(targetWhole || !test::IsFile("Here.bin"));
            const std::string names = test::ListFolder(".");
            EXPECT_TRUE(names.empty() || names == "Here.bin" || names == kPartial) << names;
            if (const auto partial = test::ReadBytes(kPartial)) {
                // A power cut takes all that was not forced to the disk.
                if (mode == KillMode::PowerCut) {
                    EXPECT_TRUE(partial->empty() || *partial == bytes) << partial->size();
                }
                cutInTheMiddle |= !partial->empty() && partial->size() < bytes.size();
            }
            if (exitCode == 0) {
                EXPECT_EQ(names + (sourceWhole ? " and the source" : ""), "Here.bin");
            }
            if (!targetWhole) {
                EXPECT_EQ(MoveOneFile(source, "Here.bin", kPartial), kErrorSuccess);
                EXPECT_EQ(test::ListFolder("."), "Here.bin");
                EXPECT_TRUE(test::ReadBytes("Here.bin") == bytes);
            }
        }
        EXPECT_EQ(exitCode, 0);
        // Killed in the middle of the copy's writes, some of them stay.
        EXPECT_EQ(cutInTheMiddle, mode == KillMode::Kill);
    }
}

} // namespace
} // namespace ks::fs
