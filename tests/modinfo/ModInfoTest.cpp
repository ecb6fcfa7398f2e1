#include "modinfo/ModInfo.h"

#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "modinfo/GameFolder.h"
#include "modinfo/TextFile.h"
#include "support/FaultSweep.h"
#include "support/IoError.h"
#include "support/TestFolder.h"
#include "ui/headless/HeadlessBackend.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::IoErrorOf;
using test::ReadBytes;
using test::WriteBytes;

const std::string kMissingMessage =
    "Could not find: \"KSinfo.dat\", extract it from the Kestrane mod zip-file, and put it in the "
    "same folder as this \"KSActivator.exe\".";
const std::string kPrompt =
    "Please fill in the full directory where Emperor is located (for example: \"C:\\Program "
    "Files\\Emperor\\\") end with a \"\\\". This is only asked once";

class ModInfoTest : public ::testing::Test {
protected:
    std::string Folder() const { return test::ListFolder(folder_.Path()); }

    test::TestFolder folder_;
    ui::headless::Session ui_;
    ui::headless::ScriptedDialogs& dialogs_ = ui_.dialogs;
};

TEST_F(ModInfoTest, OnlyAnExactActiveLineMeansActive)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Active\r\nC:\\Games\\\r\n", true},
        {"Active", true},
        {"Active\n[Empty]", true},
        {"Act\rive\r\n", true},
        {"active\r\n", false},
        {"Active \r\n", false},
        {" Active\r\n", false},
        {"Unactive\r\n", false},
        {"", false},
        {"\x1a"
         "Active\r\n",
         false},
    };
    for (const auto& [bytes, active] : cases) {
        SCOPED_TRACE(bytes);
        WriteBytes("KSinfo.dat", bytes);
        EXPECT_EQ(IsModActive(), active);
        EXPECT_EQ(ReadIsModActive(), active);
    }
    EXPECT_TRUE(dialogs_.Shown().empty());
}

// The walks read on through a cursor over one read of the file: it must give
// them exactly the lines after the header that the file holds, whatever
// markers the file lacks, repeats or has out of their order.
TEST_F(ModInfoTest, TheCursorGivesTheLinesTheFileHolds)
{
    const std::string header = "Unactive\r\n[Empty]\r\nfree\r\n";
    const std::string ctrlZ(1, '\x1a');
    const std::string afterHeader[] = {
        "",
        "a\r\n",
        "a",
        "a\r\n<textures>\r\nb\r\n<units>\r\n<model>\r\n<sfx>\r\ns\r\n<strings>\r\nt\r\n",
        "<textures>\r\n<units>\r\n<model>\r\n<sfx>\r\n<strings>\r\n",
        "<textures>\r\n<units>\r\n<model>\r\n<sfx>\r\n<strings>",
        "<units>\r\n<textures>\r\nb\r\n",
        "a\r\n\r\n<textures>\r\n\r\n",
        "a\n<textures>\nb\r<units>\rc",
        "a\r\n" + ctrlZ + "<textures>\r\nb\r\n",
        "<textures>\r\n<units>\r\n<model>\r\n<sfx>\r\n<strings>\r\n<strings>\r\n<sfx>\r\n",
        "<textures> \r\n<TEXTURES>\r\n<textures>\r\n",
        "<textures>\r\n<units>\r\n<model>\r\n",
    };
    for (const std::string& text : afterHeader) {
        SCOPED_TRACE(text);
        WriteBytes("KSinfo.dat", header + text);
        TextFile file;
        file.Reset("KSinfo.dat");
        std::vector<std::string> fromFile;
        for (int line = 0; line < kHeaderLines; ++line)
            file.ReadLine();
        while (!file.Eof())
            fromFile.push_back(file.ReadLine());
        file.Close();

        const ModInfo info = ReadModInfo();
        InfoCursor cursor(info);
        std::vector<std::string> fromCursor;
        while (!cursor.Eof()) {
            fromCursor.emplace_back();
            cursor.ReadLine(fromCursor.back());
        }
        EXPECT_EQ(fromCursor, fromFile);
    }
    InfoCursor closed;
    EXPECT_EQ(IoErrorOf([&] { closed.Eof(); }), "I/O error 103");
}

TEST_F(ModInfoTest, MissingFile)
{
    WriteBytes("KSInfo2.dat", "Active\r\nC:\\\r\n");
    EXPECT_FALSE(IsModActive());
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{kMissingMessage});
    EXPECT_EQ(IoErrorOf([] { ReadIsModActive(); }), "File not found");
    EXPECT_EQ(IoErrorOf([] { GetGamePath(); }), "File not found");
    // A leftover temporary copy is not the state: nothing is rebuilt from it.
    EXPECT_EQ(IoErrorOf([] { SetInfoValue("ModStatus", "Active"); }), "File not found");
    EXPECT_EQ(Folder(), "KSInfo2.dat");
    EXPECT_EQ(dialogs_.Shown().size(), 1u);
}

TEST_F(ModInfoTest, RecordedGamePathIsReadWithItsFinalSeparator)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Active\r\nC:\\Games\\Emperor\\\r\nx\r\n", "C:\\Games\\Emperor\\"},
        {"Active\r\nC:\\Games\\Emperor\r\nx\r\n", "C:\\Games\\Emperor\\"},
        {"Unactive\nD:/Emperor/\n", "D:/Emperor/"},
        {"Unactive\r\n[empty]\r\n", "[empty]\\"},
        {"Unactive\r\n[Empty] \r\n", "[Empty] \\"},
        {"Active\r\n\r\n[Empty]\r\n", ""},
        {"Active", ""},
        {"", ""},
    };
    for (const auto& [bytes, gamePath] : cases) {
        SCOPED_TRACE(bytes);
        WriteBytes("KSinfo.dat", bytes);
        EXPECT_EQ(GetGamePath(), gamePath);
        EXPECT_EQ(ReadBytes("KSinfo.dat"), bytes);
    }
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(Folder(), "KSinfo.dat");
}

// The answer is recorded cleaned, with its final separator, and read back
// without asking (GameFolderTest checks the answers themselves).
TEST_F(ModInfoTest, EmptyGamePathIsAskedForOnceAndRecorded)
{
    for (const char* list :
         {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt", "ORDOSSFX.txt"})
        WriteBytes("Emperor/data/sfx/" + std::string(list), "x\r\n");
    const std::string game = folder_.Path() + "Emperor";
    struct Case {
        std::optional<std::string> answer; // nothing: "Cancel"
        std::string recorded;
    };
    const std::vector<Case> cases = {
        {" \"" + game + "\" ", game + "\\"},
        {std::nullopt, "C:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        WriteBytes("KSinfo.dat", "Active\n[Empty]\nline 3\nb1.bmp\n<textures>\n");
        dialogs_.Clear();
        if (c.answer)
            dialogs_.AnswerInput(*c.answer);
        else
            dialogs_.CancelInput();

        EXPECT_EQ(GetGamePath(), c.recorded);
        ASSERT_EQ(dialogs_.Shown().size(), 1u);
        const ui::headless::ShownDialog& question = dialogs_.Shown()[0];
        EXPECT_EQ(question.kind, ui::headless::ShownDialog::Kind::Input);
        EXPECT_EQ(question.caption, "Emperor folder?");
        EXPECT_EQ(question.text, kPrompt);
        EXPECT_EQ(question.defaultText, "C:\\");
        EXPECT_EQ(ReadBytes("KSinfo.dat"),
                  "Active\r\n" + c.recorded + "\r\nline 3\r\nb1.bmp\r\n<textures>\r\n");
        EXPECT_EQ(Folder(), "Emperor KSinfo.dat");
        // Asked once: the next call reads the answer back.
        EXPECT_EQ(GetGamePath(), c.recorded);
        EXPECT_EQ(dialogs_.Shown().size(), 1u);
    }
}

TEST_F(ModInfoTest, SetInfoValueReplacesOneLine)
{
    struct Case {
        std::string before;
        std::string key;
        std::string value;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"Unactive\nC:\\E\\\nline 3\nb.bmp\n<textures> \n\nu.txt", "ModStatus", "Active",
         "Active\r\nC:\\E\\\r\nline 3\r\nb.bmp\r\n<textures> \r\n\r\nu.txt\r\n"},
        {"Active\r\n[Empty]\r\nx\r\ny", "EmperorPath", "D:\\", "Active\r\nD:\\\r\nx\r\ny\r\n"},
        {"Active\nC:\\\r\nz\rz\x1a"
         "junk",
         "modstatus", "Unactive", "Active\r\nC:\\\r\nzz\r\n"},
        {"Unactive\r\nC:\\\r\n\x1a\r\njunk", "ModStatus", "Active", "Active\r\nC:\\\r\n"},
        {"", "ModStatus", "Active", "Active\r\n\r\n"},
        {"", "EmperorPath", "C:\\", "\r\nC:\\\r\n"},
        {"", "Other", "x", ""},
        {"Active", "EmperorPath", "C:\\E\\", "Active\r\nC:\\E\\\r\n"},
        {"Active\r\nC:\\\r\n", "EmperorPath", "", "Active\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " on " + c.before);
        WriteBytes("KSinfo.dat", c.before);
        SetInfoValue(c.key, c.value);
        EXPECT_EQ(ReadBytes("KSinfo.dat"), c.after);
        EXPECT_EQ(Folder(), "KSinfo.dat");
    }
}

TEST_F(ModInfoTest, LeftoverTemporaryCopyIsOverwritten)
{
    WriteBytes("KSinfo.dat", "Unactive\r\nC:\\Games\\\r\n");
    WriteBytes("KSInfo2.dat", "Active\r\nD:\\Stale\\\r\nstale line\r\n");
    SetInfoValue("EmperorPath", "E:\\");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "Unactive\r\nE:\\\r\n");
    EXPECT_EQ(Folder(), "KSinfo.dat");
}

TEST_F(ModInfoTest, ReadOnlyFileIsNotRewritten)
{
    const std::string bytes = "Unactive\n[Empty]\nline 3\n";
    WriteBytes("KSinfo.dat", bytes);
    ASSERT_EQ(fs::SetReadOnly("KSinfo.dat", true), fs::kErrorSuccess);

    EXPECT_EQ(IoErrorOf([] { SetInfoValue("ModStatus", "Active"); }), "File access denied");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), bytes);
    EXPECT_EQ(Folder(), "KSinfo.dat");
    EXPECT_TRUE(fs::IsReadOnly("KSinfo.dat"));

    // The answer is lost with the failed recording, and asked for again.
    dialogs_.CancelInput();
    EXPECT_EQ(IoErrorOf([] { GetGamePath(); }), "File access denied");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), bytes);
    EXPECT_EQ(Folder(), "KSinfo.dat");
    EXPECT_EQ(dialogs_.Shown().size(), 1u);
}

// Fails each file-system operation of a rewrite in turn, until a rewrite runs
// with no fault left to fire: every failure must leave the file exactly as it
// was and no temporary copy behind.
TEST_F(ModInfoTest, AnyFailingStepOfARewriteLeavesTheFileAsItWas)
{
    constexpr fs::ErrorCode kInjected = fs::kErrorHandleDiskFull;
    // Longer than one buffer, so reads and writes happen more than once.
    std::string before = "Unactive\nC:\\Games\\\nline 3\n";
    std::string after = "Active\r\nC:\\Games\\\r\nline 3\r\n";
    for (int i = 0; i < 10000; ++i) {
        before += "file" + std::to_string(i) + ".bmp\n";
        after += "file" + std::to_string(i) + ".bmp\r\n";
    }

    std::set<std::string> failedSteps;
    test::SweepAllFaults(
        kInjected, [&] { WriteBytes("KSinfo.dat", before); },
        [] { SetInfoValue("ModStatus", "Active"); },
        [&](const test::FaultedRun& run) {
            EXPECT_EQ(Folder(), "KSinfo.dat");
            if (run.raised != fs::kErrorSuccess) {
                failedSteps.insert(fs::FaultOpName(run.op));
                EXPECT_TRUE(run.fired);
                EXPECT_EQ(run.raised, kInjected);
                EXPECT_TRUE(ReadBytes("KSinfo.dat") == before) << "the file changed";
            } else {
                EXPECT_TRUE(ReadBytes("KSinfo.dat") == after) << "the rewrite is wrong";
            }
        });
    // The steps that make the rewrite atomic are all there.
    for (const char* step : {"Open", "Read", "Write", "Flush", "Close", "Replace"})
        EXPECT_EQ(failedSteps.count(step), 1u) << step;
}

} // namespace
} // namespace ks
