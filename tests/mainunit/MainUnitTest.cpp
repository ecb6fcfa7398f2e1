#include "MainUnit.h"

#include "fs/FileSystem.h"
#include "mainunit/ModFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;

const std::string kActivated = kActivatedText;
const std::string kDeactivated = kDeactivatedText;
const std::string kReport = kErrorsHeader;

std::string Entry(const std::string& name)
{
    return CouldNotMoveLine(name);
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

// The window at each density: the font follows the density (half away from
// zero), every stored size the font's text height (13 at 96 pixels per inch;
// the headless metric gives |height| + 2), the labels their captions in that
// font. Moved there from 96 pixels per inch once its captions are set, it is
// laid out exactly as when started there.
TEST_F(MainUnitTest, TheWindowAtEachDensityFollowsTheLayoutRules)
{
    struct Rect {
        int left, top, width, height;
    };
    struct Case {
        int pixelsPerInch;
        int fontHeight;
        ui::TSize client;
        Rect install, uninstall, prompt, status;
    } const cases[] = {
        {96, -11, {292, 118}, {55, 80, 75, 25}, {160, 80, 75, 25}, {65, 40, 0, 0}, {125, 25, 0, 0}},
        {120,
         -14,
         {359, 145},
         {68, 98, 92, 31},
         {197, 98, 92, 31},
         {80, 49, 0, 0},
         {154, 31, 0, 0}},
        {144,
         -17,
         {427, 172},
         {80, 117, 110, 37},
         {234, 117, 110, 37},
         {95, 58, 0, 0},
         {183, 37, 0, 0}},
        {192,
         -22,
         {539, 218},
         {102, 148, 138, 46},
         {295, 148, 138, 46},
         {120, 74, 0, 0},
         {231, 46, 0, 0}},
    };
    const auto expectRect = [](const ui::TControl& control, const Rect& rect) {
        SCOPED_TRACE(control.Name());
        EXPECT_EQ(control.Left(), rect.left);
        EXPECT_EQ(control.Top(), rect.top);
        if (rect.width != 0) {
            EXPECT_EQ(control.Width(), rect.width);
            EXPECT_EQ(control.Height(), rect.height);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerInch);
        const int textHeight = -c.fontHeight + 2;
        backend_.SetPixelsPerInch(c.pixelsPerInch);
        LayOut("Active");
        TMainForm& started = StartProgram();
        EXPECT_EQ(started.Font().height, c.fontHeight);
        EXPECT_EQ(started.ClientWidth(), c.client.cx);
        EXPECT_EQ(started.ClientHeight(), c.client.cy);
        expectRect(started.InstallButton, c.install);
        expectRect(started.UninstallButton, c.uninstall);
        expectRect(started.MainFormPromptMessage, c.prompt);
        expectRect(started.StatusLabel, c.status);
        // Two lines of the prompt, "Active" in the status label.
        EXPECT_EQ(started.MainFormPromptMessage.Height(), 2 * textHeight);
        EXPECT_EQ(started.StatusLabel.Width(), 6 * (textHeight * 6 / 13));

        std::vector<Rect> seen;
        for (const ui::TControl* control : started.Controls())
            seen.push_back({control->Left(), control->Top(), control->Width(), control->Height()});
        const int width = started.Width();
        const int height = started.Height();

        backend_.SetPixelsPerInch(96);
        LayOut("Active");
        TMainForm& moved = StartProgram();
        moved.SetPixelsPerInch(c.pixelsPerInch);
        EXPECT_EQ(moved.ClientWidth(), c.client.cx);
        EXPECT_EQ(moved.ClientHeight(), c.client.cy);
        EXPECT_EQ(moved.Width(), width);
        EXPECT_EQ(moved.Height(), height);
        ASSERT_EQ(moved.Controls().size(), seen.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            expectRect(*moved.Controls()[i], seen[i]);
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
    EXPECT_EQ(fs::DeleteOneFile("KSinfo.dat"), fs::kErrorSuccess);
    TMainForm& form = StartProgram();

    EXPECT_EQ(Messages(),
              (Strings{"Could not find: \"KSinfo.dat\", extract it from the Kestrane mod "
                       "zip-file, and put it in the same folder as this \"KSActivator.exe\".",
                       "File not found.\n\rFile: \"" + folder_.Path() +
                           "KSInfo.dat\"\n\rClose this window, put that right and start "
                           "KSActivator.exe again: until then Activate and Deactivate cannot "
                           "find the game."}));
    EXPECT_EQ(dialogs_.Shown().back().icon, ui::BoxIcon::Error);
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
    EXPECT_EQ(fs::DeleteOneFile("Sand.tga"), fs::kErrorSuccess);
    EXPECT_EQ(fs::DeleteOneFile("Help.uib"), fs::kErrorSuccess);
    TMainForm& form = StartProgram();

    form.InstallButton.Click();
    EXPECT_EQ(Messages(), Strings{kReport + Entry("Sand.tga") + Entry("Help.uib")});
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
    EXPECT_EQ(Line1(), "Active");
}

TEST_F(MainUnitTest, EachCommandReportsOnlyItsOwnFailures)
{
    LayOut();
    EXPECT_EQ(fs::DeleteOneFile("Sand.tga"), fs::kErrorSuccess);
    TMainForm& form = StartProgram();
    form.InstallButton.Click();

    // A file taken out of the game folder behind the program's back.
    EXPECT_EQ(fs::DeleteOneFile(gamePath_ + "data\\3ddata\\units\\Trike.xbf"), fs::kErrorSuccess);
    form.UninstallButton.Click();
    form.InstallButton.Click();

    // Deactivate reports what it cannot give back: the file the game no
    // longer has, not the one that never went in.
    EXPECT_EQ(Messages(), (Strings{kReport + Entry("Sand.tga"), kReport + Entry("Trike.xbf"),
                                   kReport + Entry("Sand.tga") + Entry("Trike.xbf")}));
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
}

TEST_F(MainUnitTest, CommandsActOnlyFromTheMatchingState)
{
    LayOut();
    TMainForm& form = StartProgram();
    Click(Command::Activate);
    const std::string active = Snapshot(".");
    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kAlreadyActiveText});
    EXPECT_EQ(Snapshot("."), active);

    Click(Command::Deactivate);
    const std::string unactive = Snapshot(".");
    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kNotActiveText});
    EXPECT_EQ(Snapshot("."), unactive);
    WriteBytes("KSinfo.dat", InfoFor("Active"));
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive"); // the label is not re-read
}

// Line 1 says "Active" while the mod's files are all in the mod folder and
// the game holds no activation (shipped so by mistake, say): the mod is not
// active, and Activate activates it.
TEST_F(MainUnitTest, ActiveOnLine1WithTheFilesInTheModFolderIsNoActiveMod)
{
    LayOut("Active");
    StartProgram();
    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivated});
    ExpectSuccessOnlyWhenDone();
}

TEST_F(MainUnitTest, NoTransferWithoutTheGameSoundFolder)
{
    const std::string elsewhere = folder_.Path() + "nowhere\\";
    const std::string cases[] = {"", elsewhere};
    for (const auto& gameLine : cases) {
        LayOut("Unactive", &gameLine);
        // Not the game: asked again at the start, and cancelled.
        dialogs_.CancelInput();
        TMainForm& form = StartProgram();
        ASSERT_EQ(GamePath, "C:\\");
        const std::string before = Snapshot(".");
        dialogs_.Clear();
        form.InstallButton.Click();
        form.UninstallButton.Click();

        const std::string text = "Could not find the game folder \"C:\\data\\sfx\\\". Nothing was "
                                 "changed.\n\rTo choose the game folder again, start this program "
                                 "again: it asks where the game is.";
        EXPECT_EQ(Messages(), (Strings{text, text}));
        EXPECT_EQ(Snapshot("."), before);
    }
}

TEST_F(MainUnitTest, DeactivateReportsFailedMovesButRecordsTheState)
{
    LayOut();
    TMainForm& form = StartProgram();
    form.InstallButton.Click();
    EXPECT_EQ(fs::DeleteOneFile(gamePath_ + "data\\model\\Trike.bin"), fs::kErrorSuccess);

    form.UninstallButton.Click();
    EXPECT_EQ(Messages().back(), kReport + Entry("Trike.bin"));
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(Line1(), "Unactive");
}

TEST_F(MainUnitTest, AnErrorEndsTheCommandAndIsShown)
{
    LayOut();
    TMainForm& form = StartProgram();
    EXPECT_EQ(fs::DeleteOneFile("KSinfo.dat"), fs::kErrorSuccess);

    form.InstallButton.Click();
    ASSERT_EQ(Messages(), Strings{"File not found.\n\rFile: \"" + folder_.Path() + "KSinfo.dat\""});
    EXPECT_EQ(dialogs_.Shown().back().icon, ui::BoxIcon::Error);
    EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(ReadBytes("Palace.xbf"), ModFiles().front().bytes);
}

// A deactivation interrupted while it tidied up had already put the game's
// lists back and deleted some of their saved copies; the state still says
// "Active". Pressing Deactivate again must not take the game's lists for the
// mod's.
TEST_F(MainUnitTest, AGameFilePutBackIsNeverTakenOutAgain)
{
    LayOut();
    const std::string before = Snapshot(".");
    TMainForm& form = StartProgram();
    form.InstallButton.Click();
    for (const auto& [name, bytes] : GameSoundFiles())
        WriteBytes("game/data/sfx/" + name, bytes);
    for (const char* saved : {"GeneralSFX.txt", "Spice.wav"})
        EXPECT_EQ(fs::DeleteOneFile(gamePath_ + kBackupFolder + "\\" + saved), fs::kErrorSuccess);

    dialogs_.Clear();
    form.UninstallButton.Click();
    EXPECT_EQ(Messages(), Strings{kDeactivated});
    EXPECT_EQ(Snapshot("."), before);
}

TEST_F(MainUnitTest, TheGamesOwnSoundFileIsSavedByteForByteWhileActive)
{
    LayOut();
    TMainForm& form = StartProgram();
    form.InstallButton.Click();
    EXPECT_EQ(ReadBytes("game/data/sfx/Spice.wav"), "mod spice\r\n");
    EXPECT_EQ(ReadBytes("game/data/backup of sfx/Spice.wav"), GameSoundFiles().at("Spice.wav"));
    // Like the lists, a saved copy is kept: it is the game's.
    form.UninstallButton.Click();
    EXPECT_EQ(ReadBytes("game/data/sfx/Spice.wav"), GameSoundFiles().at("Spice.wav"));
}

TEST_F(MainUnitTest, ASoundEntryTooLongForWindowsCountsAsMissing)
{
    // Past the 32,767 characters of Windows' longest paths too, where Wine's
    // calls answer otherwise, and past 65,536, where they would take the
    // first characters for the whole path.
    const std::string entries[] = {std::string(300, 'w') + ".wav", std::string(40000, 'w'),
                                   std::string(100000, 'w'), "Spice.wav" + std::string(65536, 'w')};
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry.size());
        LayOut();
        std::string info = *ReadBytes("KSinfo.dat");
        info.insert(info.find("<strings>"), entry + "\r\n");
        WriteBytes("KSinfo.dat", info);
        const std::string before = Snapshot(".");
        TMainForm& form = StartProgram();

        Click(Command::Activate);
        EXPECT_EQ(Messages(), Strings{kActivated});
        EXPECT_EQ(ReadBytes("game/data/sfx/Spice.wav"), "mod spice\r\n");
        Click(Command::Deactivate);
        EXPECT_EQ(Messages(), Strings{kDeactivated});
        EXPECT_EQ(form.StatusLabel.Caption(), "Unactive");
        EXPECT_TRUE(Snapshot(".") == before) << "the folders are not as before";
    }
}

// An activation that stopped after it had moved everything: the error box
// says what to do, and either button then leads back.
TEST_F(MainUnitTest, AfterAStopPartWayBothButtonsLeadBack)
{
    const std::string note = "\n\rThe activation stopped part-way. Press Activate again once the "
                             "cause is gone, or Deactivate to undo it.";
    for (const bool sameButton : {true, false}) {
        SCOPED_TRACE(sameButton ? "Activate again" : "Deactivate");
        TestFolder run;
        gamePath_ = run.Path() + "game\\";
        LayOut();
        const std::string before = Snapshot(".");
        TMainForm& form = StartProgram();
        dialogs_.Clear();
        // Each sound copy is put in place by a replace; the next is that of
        // KSinfo.dat.
        const auto soundFiles =
            std::count_if(ModFiles().begin(), ModFiles().end(),
                          [](const ModFile& f) { return f.section == "data/sfx/"; });
        fs::ArmFault(fs::FaultOp::Replace, static_cast<int>(soundFiles) + 1,
                     fs::kErrorSharingViolation);
        form.InstallButton.Click();
        ASSERT_TRUE(fs::FaultFired());
        fs::DisarmFaults();
        EXPECT_EQ(Messages(), Strings{"I/O error 32.\n\rFile: \"" + run.Path() +
                                      "KSinfo.dat\"\n\rThe file is in use by another "
                                      "program: close the game, or the editor that holds it." +
                                      note});
        EXPECT_EQ(Line1(), "Unactive");
        EXPECT_FALSE(IsFile("Palace.xbf"));

        dialogs_.Clear();
        if (sameButton) {
            form.InstallButton.Click();
            // The first try is taken out of the game, and the activation is
            // made afresh: nothing is listed as missing.
            EXPECT_EQ(Messages(), Strings{kActivated});
            EXPECT_EQ(Line1(), "Active");
            dialogs_.Clear();
        }
        form.UninstallButton.Click();
        EXPECT_EQ(Messages(), Strings{kDeactivated});
        EXPECT_EQ(Snapshot("."), before);
    }
}

// The game took hold of a copied sound file between the check and its
// removal: the report lists it, and the mod stays active until it is gone.
TEST_F(MainUnitTest, AFailedRemovalIsReportedAndTheModStaysActive)
{
    LayOut();
    const std::string before = Snapshot(".");
    TMainForm& form = StartProgram();
    form.InstallButton.Click();
    dialogs_.Clear();

    // The removal of "Kestrane.wav" is the third deletion (two tidy a
    // temporary copy of KSinfo.dat away).
    fs::ArmFault(fs::FaultOp::Delete, 3, fs::kErrorSharingViolation);
    form.UninstallButton.Click();
    fs::DisarmFaults();
    EXPECT_EQ(Messages(),
              Strings{kReport + "Left in the game: \"" + gamePath_ +
                      "data\\sfx\\Kestrane.wav\": it could not be removed (I/O error 32). The "
                      "file is in use by another program: close the game, or the editor that "
                      "holds it.\n\rThe mod is not fully deactivated yet. The "
                      "deactivation stopped part-way. Press Deactivate again once the cause is "
                      "gone."});
    EXPECT_EQ(form.StatusLabel.Caption(), "Active");
    EXPECT_EQ(Line1(), "Active");
    EXPECT_TRUE(IsFile("game/data/sfx/Kestrane.wav"));

    dialogs_.Clear();
    form.UninstallButton.Click();
    // The files the first try took out are known from the record: nothing
    // is listed.
    EXPECT_EQ(Messages(), Strings{kDeactivated});
    EXPECT_EQ(Snapshot("."), before);
}

} // namespace
} // namespace ks::test
