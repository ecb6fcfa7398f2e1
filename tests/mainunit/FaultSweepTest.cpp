// Nothing is lost, whatever single step of a command fails: each command runs
// with its 1st, 2nd, ... operation of each kind failing, until it runs
// through without reaching the fault. After every faulted run, and after the
// clean commands that bring the mod back to "Unactive", every mod file, every
// game sound list and KSinfo.dat must be intact.

#include "mainunit/ModFixture.h"
#include "platform/Faults.h"

#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace ks::test {
namespace {

using platform::FaultOp;

struct Fault {
    FaultOp op;
    ErrorCode code; // a realistic failure for the kind: never "not found"
};

const Fault kFaults[] = {
    {FaultOp::Exists, kErrorAccessDenied},
    {FaultOp::Move, kErrorAccessDenied},
    {FaultOp::Replace, kErrorSharingViolation},
    {FaultOp::Delete, kErrorAccessDenied},
    {FaultOp::CreateFolder, kErrorAccessDenied},
    {FaultOp::RemoveFolder, kErrorSharingViolation},
    {FaultOp::Open, kErrorSharingViolation},
    {FaultOp::Read, 23},
    {FaultOp::Write, kErrorDiskFull},
    {FaultOp::Flush, kErrorDiskFull},
    {FaultOp::Close, kErrorDiskFull},
};

const std::string kActivated = "Mod activated succesfully!";
const std::string kDeactivated = "Mod deactivated!";

class FaultSweepTest : public ModFixture {
protected:
    enum class Command { Activate, Deactivate };

    void Click(Command command)
    {
        dialogs_.Clear();
        if (command == Command::Activate)
            form_->InstallButton.Click();
        else
            form_->UninstallButton.Click();
    }

    std::string InfoFor(const std::string& state) const { return InfoText(state, gamePath_); }

    // Every mod file in exactly one place with its bytes, every sound list
    // intact in the game or in the backup, KSinfo.dat as before or as after.
    void ExpectNothingLost(const std::string& infoBefore, const std::string& infoAfter,
                           const std::string& when)
    {
        SCOPED_TRACE(when);
        for (const auto& file : ModFiles()) {
            const auto inMod = ReadBytes(file.name);
            if (file.section == "data/sfx/") {
                EXPECT_EQ(inMod, file.bytes) << file.name;
                continue;
            }
            const auto inGame = ReadBytes("game/" + file.section + file.name);
            EXPECT_TRUE(inMod.has_value() != inGame.has_value()) << file.name << " in both or none";
            EXPECT_EQ(inMod.value_or(inGame.value_or("")), file.bytes) << file.name;
        }
        for (const auto& [name, bytes] : GameSoundLists()) {
            const bool inGame = ReadIgnoringCase("game/data/sfx", name) == bytes;
            const bool saved = ReadIgnoringCase("game/data/backup of sfx", name) == bytes;
            EXPECT_TRUE(inGame || saved) << name << " lost";
        }
        const auto info = ReadBytes("KSinfo.dat");
        EXPECT_TRUE(info == infoBefore || info == infoAfter) << "KSinfo.dat: " << info.value_or("");
    }

    void ExpectNoSuccessAfterFailure(const Fault& fault)
    {
        // Failed deletions, folder creations and removals are passed over by
        // design; a failed move or a raised error must show.
        if (fault.op == FaultOp::Delete || fault.op == FaultOp::RemoveFolder ||
            fault.op == FaultOp::CreateFolder || fault.op == FaultOp::Exists)
            return;
        for (const auto& message : Messages())
            EXPECT_TRUE(message != kActivated && message != kDeactivated)
                << "success reported after a failed " << platform::FaultOpName(fault.op);
    }

    // Brings the mod back to "Unactive" with clean commands, checking after each.
    void Recover()
    {
        if (ReadBytes("KSinfo.dat") != InfoFor("Active")) {
            Click(Command::Activate);
            ExpectNothingLost(InfoFor("Unactive"), InfoFor("Active"), "after a clean Activate");
        }
        Click(Command::Deactivate);
        ExpectNothingLost(InfoFor("Active"), InfoFor("Unactive"), "after a clean Deactivate");

        for (const auto& file : ModFiles())
            EXPECT_EQ(ReadBytes(file.name), file.bytes) << file.name << " not back";
        for (const auto& [name, bytes] : GameSoundLists())
            EXPECT_EQ(ReadIgnoringCase("game/data/sfx", name), bytes) << name << " not back";
        EXPECT_FALSE(IsFolder("game/data/backup of sfx"));
    }

    // Runs `command` with the n-th operation of the fault's kind failing, for
    // n = 1, 2, ... until the command no longer reaches it. Returns the
    // number of faulted runs.
    int Sweep(Command command, const Fault& fault)
    {
        int runs = 0;
        for (int n = 1;; ++n) {
            TestFolder run;
            gamePath_ = run.Path() + "game\\";
            LayOut();
            StartProgram();
            if (command == Command::Deactivate) {
                Click(Command::Activate);
                EXPECT_EQ(Messages(), std::vector<std::string>{kActivated});
            }
            const std::string before = *ReadBytes("KSinfo.dat");
            const std::string after = InfoFor(command == Command::Activate ? "Active" : "Unactive");

            platform::ArmFault(fault.op, n, fault.code);
            Click(command);
            const bool fired = platform::FaultFired();
            platform::DisarmFaults();
            if (!fired)
                return runs;
            ++runs;

            SCOPED_TRACE(std::string(command == Command::Activate ? "Activate" : "Deactivate") +
                         " with " + platform::FaultOpName(fault.op) + " #" + std::to_string(n) +
                         " failing");
            ExpectNothingLost(before, after, "after the faulted command");
            ExpectNoSuccessAfterFailure(fault);
            Recover();
            if (HasFailure())
                return runs;
        }
    }
};

TEST_F(FaultSweepTest, NothingIsLostWhateverStepFails)
{
    int total = 0;
    for (Command command : {Command::Activate, Command::Deactivate}) {
        for (const Fault& fault : kFaults) {
            const int runs = Sweep(command, fault);
            total += runs;
            if (HasFailure())
                return;
        }
    }
    std::cout << "fault sweep: " << total << " faulted runs\n";
    EXPECT_GT(total, 100);
}

} // namespace
} // namespace ks::test
