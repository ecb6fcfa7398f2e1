// The commands with a KSinfo.dat that an editor saved in Unicode: its lines
// are read in the ANSI code page (Windows-1252 here, as on the POSIX side and
// under Wine by default), and every rewrite keeps its encoding.

#include "MainUnit.h"
#include "fs/CodePage.h"
#include "mainunit/ModFixture.h"

#include <gtest/gtest.h>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;

const std::string kReport = kErrorsHeader;

// ASCII text as Notepad saves it as "Unicode".
std::string Utf16(const std::string& ascii)
{
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

class InfoEncodingTest : public ModFixture {
protected:
    void SetUp() override
    {
        if (fs::Utf16FromAnsi("\xE9") != u"\u00E9")
            GTEST_SKIP() << "the ANSI code page is not Windows-1252";
    }
};

// Line 2 "[Empty]" of a file saved as UTF-16 asks for the game folder once;
// the commands then do their work, and the file stays UTF-16 throughout.
TEST_F(InfoEncodingTest, AFileSavedAsUnicodeIsUsedAsTheTextItIs)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    const std::string before = Snapshot(".");
    WriteBytes("KSinfo.dat", Utf16(InfoText("Unactive", empty)));
    dialogs_.AnswerInput(gamePath_);
    TMainForm& form = StartProgram();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].caption, "Emperor folder?");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), Utf16(InfoFor("Unactive")));

    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
    for (const auto& file : ModFiles())
        EXPECT_EQ(ReadBytes("game/" + file.section + file.name), file.bytes) << file.name;
    EXPECT_EQ(ReadBytes("KSinfo.dat"), Utf16(InfoFor("Active")));

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(ReadBytes("KSinfo.dat"), Utf16(InfoFor("Unactive")));
    WriteBytes("KSinfo.dat", InfoText("Unactive", empty));
    EXPECT_EQ(Snapshot("."), before);
}

// In a UTF-8 file (Notepad's default), a name the ANSI code page has finds
// its file; one it lacks names none, and the report says why, showing the
// character as "?", not a look-alike.
TEST_F(InfoEncodingTest, ANameTheAnsiCodePageLacksIsReportedNotGuessed)
{
    LayOut();
    // "Palaße.xbf" is a file of the mod's; "Ωmega.xbf" stands for one whose
    // name the ANSI code page cannot hold, and "Omega.xbf", its look-alike,
    // must stay where it is.
    WriteBytes("Pala\xDF"
               "e.xbf",
               "a palace in Windows-1252\r\n");
    WriteBytes("Omega.xbf", "not the listed file\r\n");
    const std::string info = InfoFor("Unactive");
    const std::string head = info.substr(0, info.find("Barracks.xbf"));
    const std::string utf8 = head +
                             "Pala\xC3\x9F"
                             "e.xbf\r\n\xCE\xA9mega.xbf\r\n" +
                             info.substr(head.size());
    WriteBytes("KSinfo.dat", utf8);
    StartProgram();

    Click(Command::Activate);
    EXPECT_EQ(Messages(),
              Strings{kReport + "Could not move: \"?mega.xbf\". Its name has a character (shown "
                                "as \"?\") that this program cannot use in a file name on this "
                                "Windows: give the file a name without it, in the mod folder "
                                "and in \"KSinfo.dat\".\n\r"});
    EXPECT_EQ(ReadBytes("game/data/3ddata/buildings/Pala\xDF"
                        "e.xbf"),
              "a palace in Windows-1252\r\n");
    EXPECT_EQ(ReadBytes("Omega.xbf"), "not the listed file\r\n");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "Active" + utf8.substr(8));

    Click(Command::Deactivate);
    EXPECT_EQ(ReadBytes("Pala\xDF"
                        "e.xbf"),
              "a palace in Windows-1252\r\n");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), utf8);
}

} // namespace
} // namespace ks::test
