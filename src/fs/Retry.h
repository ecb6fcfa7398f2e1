#pragma once

// A file held for a moment: on Windows an antivirus scanning a file just
// written, the search indexer, Explorer's preview or a sync client holds it
// for tens to hundreds of milliseconds, and a move, delete, replace or open
// to change it fails meanwhile with a sharing violation, a lock violation or
// access denied (a folder that holds an open file is not renamed). The
// platform layers try such a call again, in growing steps (10, 20, 40, ...
// ms), within a budget of about a second per command: a command begins it
// afresh (BeginRetryBudget), and what one call waits the next does not get
// again. Only what the system call itself answered is tried again, never
// the layer's own refusals (read-only, a folder) nor a fault the test seam
// injected; a call that fails with anything else returns at once. Nothing
// is waited for, and nothing is asked, when nothing is held.
//
// In the test programs (KS_FAULT_INJECTION) the wait is on a clock of the
// tests' own: it only moves the clock on, and tells a hook (SetRetryWaitHook),
// so no test ever sleeps for a hold.

#include "fs/Errors.h"

#include <cstdint>

namespace ks::fs {

// What a command may wait, in all, for files held for a moment.
inline constexpr std::uint32_t kRetryBudgetMs = 1000;

// Begins a command's budget for waiting on held files, afresh.
void BeginRetryBudget();

namespace detail {

// Whether a system call's `error` may come from another program holding the
// file for a moment.
constexpr bool MayBeHeldForAMoment(ErrorCode error)
{
    return error == kErrorSharingViolation || error == kErrorLockViolation ||
           error == kErrorAccessDenied;
}

// Waits before the attempt after `attempt` (0 for the first) of one call:
// 10 ms, then twice as long each time, within what is left of the budget.
// False, waiting nothing, once the budget is spent.
bool WaitBeforeRetry(unsigned attempt);

// The milliseconds of the retry's clock: the steady clock's, or in the test
// programs the tests' own, which only the waits move on.
std::uint64_t RetryClockMs();

} // namespace detail

// Runs `call`, a system call and nothing of the layer's own, until it does
// not fail as a hold of a moment would, or the budget is spent; returns what
// it answered last.
template <typename Call> [[nodiscard]] ErrorCode Retried(Call call)
{
    for (unsigned attempt = 0;; ++attempt) {
        const ErrorCode error = call();
        if (!detail::MayBeHeldForAMoment(error) || !detail::WaitBeforeRetry(attempt))
            return error;
    }
}

#ifdef KS_FAULT_INJECTION

// Told after each wait, with the clock's time then: a test lets go of the
// holds whose time has passed. nullptr sets none.
using RetryWaitHook = void (*)(std::uint64_t nowMs);
void SetRetryWaitHook(RetryWaitHook hook);

// How many waits there have been since the process started.
unsigned long long RetryWaits();

#endif

} // namespace ks::fs
