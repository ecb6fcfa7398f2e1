#include "MainUnit.h"

#include "mainunit/ModFixture.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;

const std::string kActivated = "Mod activated succesfully!";
const std::string kDeactivated = "Mod deactivated!";
const std::string kReport = "The following errors occured: \n\r";

std::string Entry(const std::string& name)
{
    return "Could not move: \"" + name + "\". File not found!\n\r";
}

std::string Line1()
{
    const std::string info = *ReadBytes("KSinfo.dat");
    return info.substr(0, info.find('\r'));
}

class MainUnitTest : public ModFixture {};

TEST_F(MainUnitTest, FirstActivationPreparesTheWindowOnce)
{
    LayOut("Active");
    TMainForm& form = StartProgram();

    // 292 x 118 client area, 298 x 143 outside, centred on 1024 x 768.
    EXPECT_EQ(form.Width(), 298);
    EXPECT_EQ(form.Height(), 143);
    EXPECT_EQ(form.Left(), 363);
    EXPECT_EQ(form.Top(), 312);
    EXPECT_EQ(form.MainFormPromptMessage.Caption(),
              "Do you want to activate or \n\rdeactivate the Kestrane mod?");
    EXPECT_EQ(form.StatusTextLabel.Caption(), "The mod appears to be:");
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
    EXPECT_EQ(GamePath, gamePath_);
    EXPECT_TRUE(Messages().empty());

    // Coming back to the window later changes nothing.
    form.SetLeft(10);
    ErrorText = "kept";
    WriteBytes("KSinfo.dat", "Unactive\r\n[Empty]\r\n");
    form.Activate();
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(ErrorText, "kept");
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(MainUnitTest, CentringTruncatesTowardZero)
{
    struct Case {
        ui::TSize screen;
        int left, top;
    } const cases[] = {
        {{1024, 768}, 363, 312},
        {{295, 143}, -1, 0}, // 3 pixels narrower than the window: -1, not -2
        {{200, 100}, -49, -21},
    };
    for (const auto& c : cases) {
        backend_.SetScreenSize(c.screen);
        LayOut();
        TMainForm& form = StartProgram();
        EXPECT_EQ(form.Left(), c.left) << c.screen.cx;
        EXPECT_EQ(form.Top(), c.top) << c.screen.cy;
    }
}

TEST_F(MainUnitTest, EmptyGameFolderIsAskedForAfterTheStateIsShown)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    dialogs_.AnswerInput(gamePath_);
    TMainForm& form = StartProgram();

    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].caption, "Emperor folder?");
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(GamePath, gamePath_);
    EXPECT_EQ(*ReadBytes("KSinfo.dat"), InfoText("Unactive", gamePath_));
}

TEST_F(MainUnitTest, MissingInfoFileAtStart)
{
    LayOut();
    platform::DeleteOneFile("KSinfo.dat");
    TMainForm& form = StartProgram();

    EXPECT_EQ(Messages(),
              (Strings{"Could not find: \"KSinfo.dat\", extract it from the Kestrane mod "
                       "zip-file, and put it in the same folder as this \"KSActivator.exe\".",
                       "File not found.\n\rFile: \"" + folder_.Path() +
                           "KSInfo.dat\"\n\rClose this window, put that right and start "
                           "KSActivator.exe again: until then Activate and Deactivate cannot "
                           "find the game."}));
    EXPECT_EQ(dialogs_.Shown().back().kind, platform::ShownDialog::Kind::Error);
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(GamePath, "");
}

TEST_F(MainUnitTest, ActivateThenDeactivateRestoresBothFolders)
{
    LayOut();
    const std::string before = Snapshot(".");
    TMainForm& form = StartProgram();

    form.InstallButton.Click();
    EXPECT_EQ(Messages(), Strings{kActivated});
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
    EXPECT_EQ(Line1(), "Active");
    for (const auto& file : ModFiles())
        EXPECT_EQ(ReadBytes("game/" + file.section + file.name), file.bytes) << file.name;
    EXPECT_EQ(ReadBytes("game/data/backup of sfx/GeneralSFX.txt"),
              GameSoundLists().at("GeneralSFX.txt"));

    form.UninstallButton.Click();
    EXPECT_EQ(Messages(), (Strings{kActivated, kDeactivated}));
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(Snapshot("."), before);
}

TEST_F(MainUnitTest, ActivateReportsEachFailedMoveInListOrder)
{
    LayOut();
    platform::DeleteOneFile("Sand.tga");
    platform::DeleteOneFile("Help.uib");
    TMainForm& form = StartProgram();

    form.InstallButton.Click();
    EXPECT_EQ(Messages(), Strings{kReport + Entry("Sand.tga") + Entry("Help.uib")});
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
    EXPECT_EQ(Line1(), "Active");
}

TEST_F(MainUnitTest, EachCommandReportsOnlyItsOwnFailures)
{
    LayOut();
    platform::DeleteOneFile("Sand.tga");
    TMainForm& form = StartProgram();
    form.InstallButton.Click();

    // A file taken out of the game folder behind the program's back.
    platform::DeleteOneFile(gamePath_ + "data\\3ddata\\units\\Trike.xbf");
    form.UninstallButton.Click();
    form.InstallButton.Click();

    EXPECT_EQ(Messages(), (Strings{kReport + Entry("Sand.tga"),
                                   kReport + Entry("Sand.tga") + Entry("Trike.xbf"),
                                   kReport + Entry("Sand.tga") + Entry("Trike.xbf")}));
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
}

TEST_F(MainUnitTest, CommandsActOnlyFromTheMatchingState)
{
    LayOut("Active");
    const std::string before = Snapshot(".");
    TMainForm& form = StartProgram();
    form.InstallButton.Click();
    EXPECT_EQ(Messages(), Strings{"Mod is already active!"});
    EXPECT_EQ(Snapshot("."), before);

    LayOut("Unactive");
    const std::string unactive = Snapshot(".");
    dialogs_.Clear();
    form.UninstallButton.Click();
    EXPECT_EQ(Messages(), Strings{"Mod is not active!"});
    EXPECT_EQ(Snapshot("."), unactive);
    EXPECT_EQ(form.StatusLabel.Caption(), "Active"); // the label is not re-read
}

TEST_F(MainUnitTest, NoTransferWithoutTheGameSoundFolder)
{
    const std::string elsewhere = folder_.Path() + "nowhere\\";
    const std::string cases[] = {"", elsewhere};
    for (const auto& gameLine : cases) {
        LayOut("Unactive", &gameLine);
        const std::string before = Snapshot(".");
        TMainForm& form = StartProgram();
        dialogs_.Clear();
        form.InstallButton.Click();
        form.UninstallButton.Click();

        const std::string text = "Could not find the game folder \"" + gameLine +
                                 "data\\sfx\\\". Nothing was changed.\n\rTo choose the game "
                                 "folder again, put \"[Empty]\" on line 2 of \"KSinfo.dat\" "
                                 "and start this program again.";
        EXPECT_EQ(Messages(), (Strings{text, text}));
        EXPECT_EQ(Snapshot("."), before);
    }
}

TEST_F(MainUnitTest, DeactivateReportsFailedMovesButRecordsTheState)
{
    LayOut();
    TMainForm& form = StartProgram();
    form.InstallButton.Click();
    platform::DeleteOneFile(gamePath_ + "data\\model\\Trike.bin");

    form.UninstallButton.Click();
    EXPECT_EQ(Messages().back(), kReport + Entry("Trike.bin"));
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(Line1(), "Unactive");
}

TEST_F(MainUnitTest, AnErrorEndsTheCommandAndIsShown)
{
    LayOut();
    TMainForm& form = StartProgram();
    platform::DeleteOneFile("KSinfo.dat");

    form.InstallButton.Click();
    ASSERT_EQ(Messages(), Strings{"File not found.\n\rFile: \"" + folder_.Path() + "KSinfo.dat\""});
    EXPECT_EQ(dialogs_.Shown().back().kind, platform::ShownDialog::Kind::Error);
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(ReadBytes("Palace.xbf"), ModFiles().front().bytes);
}

} // namespace
} // namespace ks::test
