// A long command and the window. Between the file system's operations the
// window keeps responding (the headless backend's KeepResponding stands for
// its message loop there), and a player's clicks and closes, delivered there
// in the middle of the command's moves, behave as the window promises: a
// click on either button is dropped (no command starts inside another), and
// a close waits until the command's last box is answered.

#include "CommandLine.h"
#include "fs/Faults.h"
#include "mainunit/ModFixture.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace ks::test {
namespace {

using Kind = ui::headless::ShownDialog::Kind;
using Strings = std::vector<std::string>;

constexpr int kExtraFiles = 200;

std::string ExtraName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "Extra%03d.xbf", number);
    return name;
}

const std::string kBuildings = Slashed(kBuildingsFolder);

class LongCommandTest : public ModFixture {
protected:
    // The mod's files, and many more buildings after them.
    static std::vector<ModFile> LongModFiles()
    {
        std::vector<ModFile> extra;
        for (int number = 1; number <= kExtraFiles; ++number)
            extra.push_back({kBuildings, ExtraName(number), "extra\r\n"});
        std::vector<ModFile> files = ModFiles();
        files.insert(files.begin() + 2, extra.begin(), extra.end());
        return files;
    }

    void LayOutLongMod()
    {
        LayOut();
        for (int number = 1; number <= kExtraFiles; ++number)
            WriteBytes(ExtraName(number), "extra\r\n");
        WriteBytes("KSinfo.dat", InfoText("Unactive", gamePath_, LongModFiles()));
    }

    static bool InGame(int number) { return IsFile("game/" + kBuildings + ExtraName(number)); }
    static bool InMod(int number) { return IsFile(ExtraName(number)); }

    // Once `ready` holds, at the window's next response during a command,
    // the player clicks both buttons and closes the window; what the
    // folders held then is kept.
    void ClickBothAndCloseOnceReady(std::function<bool()> ready)
    {
        delivered_ = false;
        backend_.whileBusy = [this, ready] {
            if (delivered_ || !ready())
                return;
            delivered_ = true;
            lastExtraInGameThen_ = InGame(kExtraFiles);
            lastExtraInModThen_ = InMod(kExtraFiles);
            boxesThen_ = dialogs_.Shown().size();
            MainForm->InstallButton.Click();
            MainForm->UninstallButton.Click();
            MainForm->Close();
            // Still running: the close waits.
            closedThen_ = backend_.Closed().size();
        };
    }

    // The window closed once, after the `boxes` boxes the command showed.
    void ExpectClosedAfter(std::size_t boxes, std::size_t closedBefore)
    {
        EXPECT_TRUE(delivered_);
        EXPECT_EQ(closedThen_, closedBefore) << "closed while the command ran";
        ASSERT_EQ(backend_.Closed().size(), closedBefore + 1);
        EXPECT_EQ(backend_.Closed().back(), MainForm);
        EXPECT_EQ(backend_.BoxesShownBeforeClose().back(), boxes);
        EXPECT_EQ(dialogs_.Shown().size(), boxes);
    }

    bool delivered_ = false;
    bool lastExtraInGameThen_ = false;
    bool lastExtraInModThen_ = false;
    std::size_t boxesThen_ = 0;
    std::size_t closedThen_ = 0;
};

// Activate, then Deactivate, each with the player's clicks and a close in the
// middle of its moves: each command does all of its work and shows its own
// report, nothing else runs, and the window closes after the report.
TEST_F(LongCommandTest, ClicksDuringACommandAreDroppedAndACloseWaitsForItsLastBox)
{
    LayOutLongMod();
    const std::string before = Snapshot(".");
    struct Case {
        Command command;
        std::function<bool()> halfWay; // half the extra files moved
        const std::string& report;
    };
    const Case cases[] = {
        {Command::Activate, [] { return InGame(kExtraFiles / 2); }, kActivatedMessage},
        {Command::Deactivate, [] { return InMod(kExtraFiles / 2); }, kDeactivatedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command == Command::Activate ? "Activate" : "Deactivate");
        StartProgram();
        const std::size_t closedBefore = backend_.Closed().size();
        const int responsesBefore = backend_.ResponseCount();
        ClickBothAndCloseOnceReady(c.halfWay);
        Click(c.command);

        EXPECT_GT(backend_.ResponseCount() - responsesBefore, kExtraFiles);
        // The player's input came with the last file still to move.
        EXPECT_EQ(lastExtraInGameThen_, c.command == Command::Deactivate);
        EXPECT_EQ(lastExtraInModThen_, c.command == Command::Activate);
        EXPECT_EQ(boxesThen_, 0u);
        EXPECT_EQ(Messages(), Strings{c.report});
        EXPECT_EQ(form_->LastResult(), CommandResult::Done);
        ExpectClosedAfter(1, closedBefore);
        for (int number = 1; number <= kExtraFiles; ++number)
            ASSERT_EQ(InGame(number), c.command == Command::Activate) << ExtraName(number);
    }
    EXPECT_EQ(Snapshot("."), before);
}

// The boxes a command shows on its way keep working: a question it asks
// after the close was asked for is asked and answered, and the window closes
// after the report that follows. Here the backup folder was deleted while the
// mod is active: Deactivate asks about the listed files the mod folder lacks.
TEST_F(LongCommandTest, AQuestionAfterTheCloseIsAskedAndTheCloseComesAfterTheReport)
{
    ActivateFirstVersion();
    std::filesystem::remove_all("game/data/backup of sfx");
    StartProgram();
    ClickBothAndCloseOnceReady([] { return true; });
    dialogs_.AnswerQuestion(true);
    Click(Command::Deactivate);
    ASSERT_EQ(dialogs_.Shown().size(), 2u);
    EXPECT_EQ(boxesThen_, 0u);
    EXPECT_EQ(dialogs_.Shown()[0].kind, Kind::Question);
    EXPECT_EQ(dialogs_.Shown()[1].text.rfind(kDeactivatedMessage, 0), 0u);
    ExpectClosedAfter(2, 0);
    for (const auto& file : ModFiles())
        EXPECT_EQ(ReadBytes(file.name), file.bytes) << file.name;
}

// An error that stops the command after the close was asked for is shown,
// and the window closes after its box.
TEST_F(LongCommandTest, AnErrorAfterTheCloseIsShownAndTheCloseComesAfterItsBox)
{
    LayOutLongMod();
    StartProgram();
    ClickBothAndCloseOnceReady([] { return InGame(kExtraFiles / 2); });
    // The first sound copy, after the moves, cannot be put in place.
    fs::ArmFault(fs::FaultOp::Replace, 1, fs::kErrorSharingViolation);
    Click(Command::Activate);
    fs::DisarmFaults();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].icon, ui::BoxIcon::Error);
    EXPECT_EQ(form_->LastResult(), CommandResult::StoppedPartWay);
    ExpectClosedAfter(1, 0);
    ExpectNothingLost(InfoText("Unactive", gamePath_, LongModFiles()),
                      InfoText("Active", gamePath_, LongModFiles()), "after the error");
}

// From the command line the window is not shown, but a close that reaches it
// waits all the same, and the program ends with the command's exit code.
TEST_F(LongCommandTest, ACommandLinesCommandEndsWithItsExitCodeWhateverCameMeanwhile)
{
    LayOutLongMod();
    ClickBothAndCloseOnceReady([] { return InGame(kExtraFiles / 2); });
    dialogs_.Clear();
    EXPECT_EQ(RunProgram(ParseCommandLine({"/activate"})), kExitDone);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
    ExpectClosedAfter(1, 0);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText("Active", gamePath_, LongModFiles()));
}

} // namespace
} // namespace ks::test
