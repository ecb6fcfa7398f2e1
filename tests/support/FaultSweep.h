#pragma once

// The fault-injection loop the tests share: a step run again and again with
// its 1st, 2nd, ... operation of one kind failing, until it runs through
// without reaching the fault.

#include "fs/Errors.h"
#include "fs/Faults.h"

#include <functional>

namespace ks::test {

// What one run of the step did.
struct FaultedRun {
    fs::FaultOp op;
    int n;                // the operation of the kind that was made to fail, from 1
    bool fired;           // false: the step ran through without reaching it
    fs::ErrorCode raised; // the code of the EInOutError the step raised; kErrorSuccess for none
};

// Runs `step` with the n-th operation of kind `op` failing with `code`, for
// n = 1, 2, ...: `prepare` sets the scene before each run, `check` looks at
// each run's outcome, the last one (no fault reached) included, inside a
// trace naming the fault. Stops at the first run without the fault, or once
// a check has failed. Returns the number of faulted runs.
int SweepFaults(fs::FaultOp op, fs::ErrorCode code, const std::function<void()>& prepare,
                const std::function<void()>& step,
                const std::function<void(const FaultedRun&)>& check);

// The same for every kind of operation in turn, with the same `code`.
int SweepAllFaults(fs::ErrorCode code, const std::function<void()>& prepare,
                   const std::function<void()>& step,
                   const std::function<void(const FaultedRun&)>& check);

} // namespace ks::test
