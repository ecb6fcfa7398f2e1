#pragma once

// The kill-point sweep's layout, ways back and checks, for both of its runs:
// natively (a forked child per death, a kill and a power cut at every change)
// and on the Windows layer (the test program started again as a child, a kill
// at a sample of the changes). After each death every way back that the
// window offers is taken, in a new run of the program, and after each click
// nothing may be lost; after the last the mod folder and the game folder must
// be as they were before the first activation, byte for byte.

#include "mainunit/ModFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace ks::test {

class KillPointSweep : public ModFixture {
protected:
    // A hidden list of the game's that the mod replaces, a hidden system
    // sound file of the game's that it replaces, a hidden file of the mod's
    // that moves: the folders compared at the end show their attributes.
    static void GiveAttributes()
    {
        ASSERT_EQ(fs::SetAttributes("game\\data\\sfx\\GeneralSFX.txt", {true, false}),
                  fs::kErrorSuccess);
        ASSERT_EQ(fs::SetAttributes("game\\data\\sfx\\Spice.wav", {true, true}), fs::kErrorSuccess);
        ASSERT_EQ(fs::SetAttributes("Sand.tga", {true, false}), fs::kErrorSuccess);
    }

    // Lays out a fresh mod, activated for a Deactivate, and returns the
    // folders as they were before any activation.
    std::string Prepare(Command command, TestFolder& run)
    {
        gamePath_ = run.Path() + "game\\";
        LayOut();
        GiveAttributes();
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

    struct Counts {
        int killPoints = 0;
        int recoveries = 0;
    };

    // How a death is had: `command` clicked in a child process with its
    // `n`-th change to disk armed to end it as `mode` says, the program
    // started (a Deactivate's after the Activate Prepare made); its exit
    // code: fs::kKilledExitCode when it died there, 0 when the command
    // finished first.
    using KilledClick = std::function<int(int n, fs::KillMode mode, Command command)>;

    // Each command dies at its changes `first`, `first + step(command)`, ...
    // (until it finishes before one), in each of `modes`; after each death
    // every way back (the same button again, the other one, the same then
    // the other, each followed by Deactivate while the mod is active) is
    // taken from a fresh death.
    Counts SweepWaysBack(const std::vector<fs::KillMode>& modes,
                         const std::function<int(Command)>& step, const KilledClick& killedClick)
    {
        struct Way {
            Command killed;
            std::vector<std::vector<Command>> recoveries; // same, other, same then other
        };
        const Way ways[] = {
            {Command::Activate,
             {{Command::Activate},
              {Command::Deactivate},
              {Command::Activate, Command::Deactivate}}},
            {Command::Deactivate,
             {{Command::Deactivate},
              {Command::Activate},
              {Command::Deactivate, Command::Activate}}},
        };
        Counts counts;
        for (const Way& way : ways) {
            const int stride = step(way.killed);
            for (fs::KillMode mode : modes) {
                for (int n = 1;; n += stride) {
                    SCOPED_TRACE(
                        std::string(way.killed == Command::Activate ? "Activate" : "Deactivate") +
                        (mode == fs::KillMode::PowerCut ? " losing power" : " killed") +
                        " at change " + std::to_string(n));
                    bool finished = false;
                    for (const auto& clicks : way.recoveries) {
                        std::optional<TestFolder> run;
                        std::string before;
                        std::string infoBefore;
                        int exit = 0;
                        // A child that neither died at its kill point nor
                        // finished is played once more from the start: a
                        // start of Wine's that went wrong on a loaded machine
                        // ends so (-1), which a second start does not repeat;
                        // a fault of the program's does.
                        for (int attempt = 0; attempt < 2; ++attempt) {
                            run.emplace();
                            before = Prepare(way.killed, *run);
                            infoBefore = *ReadBytes("KSinfo.dat");
                            exit = killedClick(n, mode, way.killed);
                            if (exit == fs::kKilledExitCode || exit == 0)
                                break;
                            std::cout << "a child ended with exit code " << exit
                                      << ", neither dead at its kill point nor finished: once more"
                                      << std::endl;
                        }
                        if (exit != fs::kKilledExitCode) {
                            EXPECT_EQ(exit, 0) << "the child neither died nor finished";
                            if (exit != 0)
                                return counts;
                            finished = true;
                            break;
                        }
                        ExpectNothingLost(
                            infoBefore,
                            InfoFor(way.killed == Command::Activate ? "Active" : "Unactive"),
                            "after the death");
                        Recover(clicks, before);
                        ++counts.recoveries;
                        if (HasFailure())
                            return counts;
                    }
                    if (finished)
                        break;
                    ++counts.killPoints;
                }
            }
        }
        return counts;
    }
};

} // namespace ks::test
