#include "fs/Retry.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ks::fs {
namespace {

// The first wait of a call; each one after is twice as long.
constexpr std::uint32_t kFirstWaitMs = 10;

std::uint32_t budgetLeftMs = kRetryBudgetMs;

#ifdef KS_FAULT_INJECTION

std::uint64_t testClockMs = 0;
unsigned long long waits = 0;
RetryWaitHook waitHook = nullptr;

void Wait(std::uint32_t ms)
{
    testClockMs += ms;
    ++waits;
    if (waitHook != nullptr)
        waitHook(testClockMs);
}

#else

void Wait(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

#endif

} // namespace

void BeginRetryBudget()
{
    budgetLeftMs = kRetryBudgetMs;
}

bool detail::WaitBeforeRetry(unsigned attempt)
{
    if (budgetLeftMs == 0)
        return false;
    // 10 ms doubled `attempt` times; from the seventh on, past a second anyway.
    const std::uint32_t step = kFirstWaitMs << std::min(attempt, 7u);
    const std::uint32_t wait = std::min(step, budgetLeftMs);
    budgetLeftMs -= wait;
    Wait(wait);
    return true;
}

#ifdef KS_FAULT_INJECTION

std::uint64_t detail::RetryClockMs()
{
    return testClockMs;
}

void SetRetryWaitHook(RetryWaitHook hook)
{
    waitHook = hook;
}

unsigned long long RetryWaits()
{
    return waits;
}

#else

std::uint64_t detail::RetryClockMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

#endif

} // namespace ks::fs
