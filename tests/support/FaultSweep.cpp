#include "support/FaultSweep.h"

#include <gtest/gtest.h>
#include <string>

namespace ks::test {

int SweepFaults(fs::FaultOp op, fs::ErrorCode code, const std::function<void()>& prepare,
                const std::function<void()>& step,
                const std::function<void(const FaultedRun&)>& check)
{
    int faulted = 0;
    for (int n = 1;; ++n) {
        // A step that still reaches the fault after this many runs never ends.
        if (n >= 1000) {
            ADD_FAILURE() << fs::FaultOpName(op) << " keeps failing";
            return faulted;
        }
        SCOPED_TRACE(std::string(fs::FaultOpName(op)) + " #" + std::to_string(n) + " failing");
        prepare();
        fs::ArmFault(op, n, code);
        fs::ErrorCode raised = fs::kErrorSuccess;
        try {
            step();
        } catch (const fs::EInOutError& error) {
            raised = error.Code();
        }
        const bool fired = fs::FaultFired();
        fs::DisarmFaults();
        check({op, n, fired, raised});
        if (!fired || ::testing::Test::HasFailure())
            return faulted;
        ++faulted;
    }
}

int SweepAllFaults(fs::ErrorCode code, const std::function<void()>& prepare,
                   const std::function<void()>& step,
                   const std::function<void(const FaultedRun&)>& check)
{
    int faulted = 0;
    for (int op = 0; op < static_cast<int>(fs::FaultOp::Count); ++op) {
        faulted += SweepFaults(static_cast<fs::FaultOp>(op), code, prepare, step, check);
        if (::testing::Test::HasFailure())
            break;
    }
    return faulted;
}

} // namespace ks::test
