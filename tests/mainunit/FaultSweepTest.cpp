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
        int runs = 0;
        for (int n = 1;; ++n) {
            TestFolder run;
            gamePath_ = run.Path() + "game\\";
            LayOut();
            StartProgram();
            if (command == Command::Deactivate) {
                Click(Command::Activate);
                EXPECT_EQ(Messages(), std::vector<std::string>{kActivatedMessage});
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
            ExpectSuccessOnlyWhenDone();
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
