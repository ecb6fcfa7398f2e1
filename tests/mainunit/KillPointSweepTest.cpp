// Nothing is lost, whenever the program dies: each command runs in a child
// process that ends at once, with no clean-up, at its 1st, 2nd, ... change to
// disk (a write is cut in the middle), or loses power there (what was not
// forced to the disk is lost as well). After each death every way back that
// the window offers is taken, in a new run of the program, and after each
// click nothing may be lost; after the last the mod folder and the game folder
// must be as they were before the first activation, byte for byte.

#include "mainunit/ModFixture.h"
#include "support/KilledRun.h"

#include <gtest/gtest.h>
#include <iostream>
#include <vector>

namespace ks::test {
namespace {

using fs::KillMode;

class KillPointSweepTest : public ModFixture {
protected:
    // Lays out a fresh mod, activated for a Deactivate, and returns the
    // folders as they were before any activation.
    std::string Prepare(Command command, TestFolder& run)
    {
        gamePath_ = run.Path() + "game\\";
        LayOut();
        const std::string before = Snapshot(".");
        StartProgram();
        if (command == Command::Deactivate)
            Click(Command::Activate);
        return before;
    }

    // After a death: the buttons in `clicks`, then Deactivate for as long
    // as the mod is still active, each in a new run of the program.
    void Recover(const std::vector<Command>& clicks, const std::string& before)
    {
        std::vector<Command> all = clicks;
        all.push_back(Command::Deactivate);
        for (Command command : all) {
            StartProgram();
            Click(command);
            SCOPED_TRACE(command == Command::Activate ? "then Activate" : "then Deactivate");
            ExpectNothingLost(InfoFor("Unactive"), InfoFor("Active"), "after a click");
            ExpectSuccessOnlyWhenDone();
            for (const auto& shown : dialogs_.Shown()) {
                EXPECT_NE(shown.icon, ui::BoxIcon::Error) << shown.text;
                EXPECT_EQ(shown.text.find("Could not move"), std::string::npos) << shown.text;
            }
        }
        ExpectBackAsBefore();
        EXPECT_EQ(Snapshot("."), before);
    }
};

TEST_F(KillPointSweepTest, NothingIsLostWheneverTheProgramDies)
{
    struct Way {
        Command killed;
        std::vector<std::vector<Command>> recoveries; // same, other, same then other
    };
    const Way ways[] = {
        {Command::Activate,
         {{Command::Activate}, {Command::Deactivate}, {Command::Activate, Command::Deactivate}}},
        {Command::Deactivate,
         {{Command::Deactivate}, {Command::Activate}, {Command::Deactivate, Command::Activate}}},
    };
    int killPoints = 0;
    int recoveries = 0;
    for (const Way& way : ways) {
        for (KillMode mode : {KillMode::Kill, KillMode::PowerCut}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(
                    std::string(way.killed == Command::Activate ? "Activate" : "Deactivate") +
                    (mode == KillMode::Kill ? " killed" : " losing power") + " at change " +
                    std::to_string(n));
                bool finished = false;
                for (const auto& clicks : way.recoveries) {
                    TestFolder run;
                    const std::string before = Prepare(way.killed, run);
                    const std::string infoBefore = *ReadBytes("KSinfo.dat");
                    const int exit = RunKilledAt(n, mode, [&] { Click(way.killed); });
                    ASSERT_TRUE(exit == 0 || exit == fs::kKilledExitCode) << exit;
                    if (exit == 0) {
                        finished = true;
                        break;
                    }
                    ExpectNothingLost(
                        infoBefore,
                        InfoFor(way.killed == Command::Activate ? "Active" : "Unactive"),
                        "after the death");
                    Recover(clicks, before);
                    ++recoveries;
                    if (HasFailure())
                        return;
                }
                if (finished)
                    break;
                ++killPoints;
            }
        }
    }
    std::cout << "kill-point sweep: " << killPoints << " kill points, " << recoveries
              << " recoveries\n";
    EXPECT_GT(killPoints, 100);
}

} // namespace
} // namespace ks::test
