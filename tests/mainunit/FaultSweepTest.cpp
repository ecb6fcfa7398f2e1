// Nothing is lost, whatever single step of a command fails: each command runs
// with its 1st, 2nd, ... operation of each kind failing, until it runs
// through without reaching the fault. After every faulted run, and after the
// clean commands that bring the mod back to "Unactive", every mod file, every
// game sound list and KSinfo.dat must be intact.

#include "support/FaultSweep.h"

#include "fs/Faults.h"
#include "mainunit/ModFixture.h"

#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace ks::test {
namespace {

using fs::FaultOp;

struct Fault {
    FaultOp op;
    fs::ErrorCode code; // a realistic failure for the kind: never "not found"
};

const Fault kFaults[] = {
    {FaultOp::Exists, fs::kErrorAccessDenied},
    {FaultOp::Move, fs::kErrorAccessDenied},
    {FaultOp::Replace, fs::kErrorSharingViolation},
    {FaultOp::Delete, fs::kErrorAccessDenied},
    {FaultOp::CreateFolder, fs::kErrorAccessDenied},
    {FaultOp::RemoveFolder, fs::kErrorSharingViolation},
    {FaultOp::Open, fs::kErrorSharingViolation},
    {FaultOp::Read, 23},
    {FaultOp::Write, fs::kErrorDiskFull},
    {FaultOp::Flush, fs::kErrorDiskFull},
    {FaultOp::Close, fs::kErrorDiskFull},
};

class FaultSweepTest : public ModFixture {
protected:
    // Brings the mod back to "Unactive" with clean commands, checking after each.
    void Recover()
    {
        if (ReadBytes("KSinfo.dat") != InfoFor("Active")) {
            Click(Command::Activate);
            ExpectNothingLost(InfoFor("Unactive"), InfoFor("Active"), "after a clean Activate");
        }
        Click(Command::Deactivate);
        ExpectNothingLost(InfoFor("Active"), InfoFor("Unactive"), "after a clean Deactivate");
        ExpectBackAsBefore();
    }

    // Runs `command` with the n-th operation of the fault's kind failing, for
    // n = 1, 2, ... until the command no longer reaches it. Returns the
    // number of faulted runs.
    int Sweep(Command command, const Fault& fault)
    {
        SCOPED_TRACE(command == Command::Activate ? "Activate" : "Deactivate");
        std::optional<TestFolder> run; // a folder of its own for each run
        std::string before;
        std::string after;
        const int runs = SweepFaults(
            fault.op, fault.code,
            [&] {
                run.reset();
                run.emplace();
                gamePath_ = run->Path() + "game\\";
                LayOut();
                StartProgram();
                if (command == Command::Deactivate) {
                    Click(Command::Activate);
                    EXPECT_EQ(Messages(), std::vector<std::string>{kActivatedMessage});
                }
                before = *ReadBytes("KSinfo.dat");
                after = InfoFor(command == Command::Activate ? "Active" : "Unactive");
            },
            [&] { Click(command); },
            [&](const FaultedRun& faulted) {
                if (!faulted.fired)
                    return;
                ExpectNothingLost(before, after, "after the faulted command");
                ExpectSuccessOnlyWhenDone();
                Recover();
            });
        run.reset();
        return runs;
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
