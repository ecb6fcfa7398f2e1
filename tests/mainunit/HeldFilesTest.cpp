// Files another program holds for a moment (an antivirus scanning a file, a
// preview, a sync client) while a command runs: the command waits for them
// and ends as it would have without them; one that stays past the command's
// budget is refused with a box that names the program holding it, where
// Windows can tell.

#include "support/HeldFiles.h"

#include "ModFixture.h"
#include "fs/Retry.h"

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;

class HeldFilesTest : public ModFixture {
protected:
    ~HeldFilesTest() override { ReleaseHeldFiles(); }

    // What the layer waited for held files while `command` ran.
    std::uint64_t WaitedDuring(Command command)
    {
        const std::uint64_t start = fs::detail::RetryClockMs();
        Click(command);
        return fs::detail::RetryClockMs() - start;
    }
};

// Each file a hold of 300 ms meets at a step of Activate: a mod file to move,
// a game file the mod's copy replaces, and KSinfo.dat, rewritten last. The
// activation waits, and leaves the folders exactly as one without the hold.
TEST_F(HeldFilesTest, AFileHeldForAMomentDuringActivateIsWaitedFor)
{
    for (const char* held : {"Palace.xbf", "game/data/sfx/GeneralSFX.txt", "KSinfo.dat"}) {
        SCOPED_TRACE(held);
        TestFolder run;
        gamePath_ = run.Path() + "game\\";
        LayOut();
        const std::string before = Snapshot(".");
        StartProgram();
        EXPECT_EQ(WaitedDuring(Command::Activate), 0u);
        EXPECT_EQ(Messages(), Strings{kActivatedMessage});
        const std::string activated = Snapshot(".");
        Click(Command::Deactivate);
        ASSERT_EQ(Snapshot("."), before);

        ASSERT_TRUE(HoldFile(held, 300));
        const std::uint64_t waited = WaitedDuring(Command::Activate);
        EXPECT_GE(waited, 300u);
        EXPECT_LT(waited, fs::kRetryBudgetMs);
        EXPECT_EQ(Messages(), Strings{kActivatedMessage});
        EXPECT_EQ(Snapshot("."), activated);
        EXPECT_EQ(form_->LastResult(), CommandResult::Done);
        ReleaseHeldFiles();
    }
}

// A hold that stays: the command waits its budget of a second once, refuses,
// changes nothing, and the box names the program to close or, for a service
// or an antivirus, says to wait. Where nobody is named (under Wine, the
// test's own handle), the box says what it always said.
TEST_F(HeldFilesTest, AFileHeldPastTheBudgetIsRefusedNamingItsHolder)
{
    const struct {
        fs::FileHolder holder;
        std::string nextStep;
    } cases[] = {
        {{"Editor.exe", false}, "\"Editor.exe\" is using the file: close it, then try again."},
        {{"Antivirus", true},
         "\"Antivirus\" is using the file (a part of Windows, or an antivirus checking it): wait "
         "a moment, then try again."},
    };
    const std::string unnamed =
        "The file is in use by another program: close the game, or the editor that holds it.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder.name);
        TestFolder run;
        gamePath_ = run.Path() + "game\\";
        LayOut();
        const std::string before = Snapshot(".");
        StartProgram();
        ASSERT_TRUE(HoldFile("Trike.bin", kHeldForGood, c.holder));
        // The check of each listed file waits; once the budget is spent,
        // the next is refused at once.
        EXPECT_EQ(WaitedDuring(Command::Activate), fs::kRetryBudgetMs);
        EXPECT_EQ(form_->LastResult(), CommandResult::Refused);
        ASSERT_EQ(dialogs_.Shown().size(), 1u);
        EXPECT_EQ(dialogs_.Shown()[0].icon, ui::BoxIcon::Error);
        const std::string& text = dialogs_.Shown()[0].text;
        EXPECT_TRUE(text.starts_with("I/O error 32.\n\rFile: \"" + run.Path() + "Trike.bin\"\n\r" +
                                     (kHoldersNamed ? c.nextStep : unnamed) + "\n\r"))
            << text;
        EXPECT_EQ(Snapshot("."), before);
        // Let go, the next press does it.
        ReleaseHeldFiles();
        EXPECT_EQ(WaitedDuring(Command::Activate), 0u);
        EXPECT_EQ(Messages(), Strings{kActivatedMessage});
    }
}

// What to do about a file in use names its holders for the codes Windows
// answers a hold with (a replace onto a held file is access denied), several
// of them in one line; any other code, or a file nobody is named for, keeps
// its usual words.
TEST_F(HeldFilesTest, TheNextStepNamesTheHoldersOfAFileInUse)
{
    WriteBytes("Held.txt", "x");
    WriteBytes("Free.txt", "x");
    ASSERT_TRUE(HoldFile("held.txt", kHeldForGood, {"Editor.exe", false}));
    ASSERT_TRUE(HoldFile("held.txt", kHeldForGood, {"Sync", false}));
    ASSERT_TRUE(HoldFile("held.txt", kHeldForGood, {"Antivirus", true}));
    const std::string named =
        "\"Editor.exe\" and \"Sync\" are using the file: close them, then try again.";
    for (const fs::ErrorCode code :
         {fs::kErrorSharingViolation, fs::kErrorLockViolation, fs::kErrorAccessDenied}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ui::NextStep(code, "held.txt"), kHoldersNamed ? named : ui::NextStep(code));
        EXPECT_EQ(ui::NextStep(code, "free.txt"), ui::NextStep(code));
        EXPECT_EQ(ui::NextStep(code, ""), ui::NextStep(code));
    }
    EXPECT_EQ(ui::NextStep(fs::kErrorDiskFull, "held.txt"), ui::NextStep(fs::kErrorDiskFull));
}

} // namespace
} // namespace ks::test
