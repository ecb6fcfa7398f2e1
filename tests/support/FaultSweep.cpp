#include "support/FaultSweep.h"

#include <gtest/gtest.h>
#include <string>

namespace ks::test {

int SweepFaults(platform::FaultOp op, ErrorCode code, const std::function<void()>& prepare,
                const std::function<void()>& step,
                const std::function<void(const FaultedRun&)>& check)
{
    int faulted = 0;
    for (int n = 1;; ++n) {
        // A step that still reaches the fault after this many runs never ends.
        if (n >= 1000) {
            ADD_FAILURE() << platform::FaultOpName(op) << " keeps failing";
            return faulted;
        }
        SCOPED_TRACE(std::string(platform::FaultOpName(op)) + " #" + std::to_string(n) +
                     " failing");
        prepare();
        platform::ArmFault(op, n, code);
        ErrorCode raised = kErrorSuccess;
        try {
            step();
        } catch (const EInOutError& error) {
            raised = error.Code();
        }
        const bool fired = platform::FaultFired();
        platform::DisarmFaults();
        check({op, n, fired, raised});
        if (!fired || ::testing::Test::HasFailure())
            return faulted;
        ++faulted;
    }
}

int SweepAllFaults(ErrorCode code, const std::function<void()>& prepare,
                   const std::function<void()>& step,
                   const std::function<void(const FaultedRun&)>& check)
{
    int faulted = 0;
    for (int op = 0; op < static_cast<int>(platform::FaultOp::Count); ++op) {
        faulted += SweepFaults(static_cast<platform::FaultOp>(op), code, prepare, step, check);
        if (::testing::Test::HasFailure())
            break;
    }
    return faulted;
}

} // namespace ks::test
