// The commands with a KSinfo.dat that an editor saved in Unicode or in an ANSI
// code page: its lines are read as the text they are (an ANSI file by the
// code page, Windows-1252 here, as on the POSIX side and under Wine by
// default), and every rewrite keeps its encoding.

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

// In a UTF-8 file (Notepad's default), a name of any script finds its file,
// whether the ANSI code page has it ("Palaße.xbf") or not ("Ωmega.xbf", whose
// look-alike "Omega.xbf" stays where it is), and comes back with it.
TEST_F(InfoEncodingTest, ANameOfAnyScriptIsMovedAndComesBack)
{
    LayOut();
    WriteBytes("Pala\u00DFe.xbf", "a palace in Windows-1252\r\n");
    WriteBytes("\u03A9mega.xbf", "a name no code page of the West has\r\n");
    WriteBytes("Omega.xbf", "not the listed file\r\n");
    const std::string info = InfoFor("Unactive");
    const std::string head = info.substr(0, info.find("Barracks.xbf"));
    const std::string utf8 =
        head + "Pala\u00DFe.xbf\r\n\u03A9mega.xbf\r\n" + info.substr(head.size());
    WriteBytes("KSinfo.dat", utf8);
    const std::string before = Snapshot(".");
    StartProgram();

    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
    EXPECT_EQ(ReadBytes("game/data/3ddata/buildings/Pala\u00DFe.xbf"),
              "a palace in Windows-1252\r\n");
    EXPECT_EQ(ReadBytes("game/data/3ddata/buildings/\u03A9mega.xbf"),
              "a name no code page of the West has\r\n");
    EXPECT_EQ(ReadBytes("Omega.xbf"), "not the listed file\r\n");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "Active" + utf8.substr(8));

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("."), before);
}

// A KSinfo.dat saved as "ANSI" on a Japanese Windows (code page 932) is read
// by that code page: the second byte of "表" (95 5C) is a backslash, which
// read by the byte would split the name into a folder and a file. Under Wine
// the code page comes from the locale (LANG=ja_JP.UTF-8).
TEST_F(ModFixture, AnAnsiInfoFileIsReadByItsCodePage)
{
    if (fs::Utf16FromAnsi("\x95\x5C") != u"\u8868")
        GTEST_SKIP() << "the ANSI code page is not 932";
    LayOut();
    WriteBytes("\u8868.xbf", "a building\r\n");
    const std::string info = InfoFor("Unactive");
    const std::string head = info.substr(0, info.find("Barracks.xbf"));
    const std::string ansi = head + "\x95\x5C.xbf\r\n" + info.substr(head.size());
    WriteBytes("KSinfo.dat", ansi);
    const std::string before = Snapshot(".");
    StartProgram();

    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
    EXPECT_EQ(ReadBytes("game/data/3ddata/buildings/\u8868.xbf"), "a building\r\n");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "Active" + ansi.substr(8));
    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("."), before);
}

} // namespace
} // namespace ks::test
