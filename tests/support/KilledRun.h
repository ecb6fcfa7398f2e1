#pragma once

// Runs steps in a child process that a kill point ends at once, as if the
// plug were pulled there, or stops for a while. Natively the child is forked
// and runs the steps given (kHasKillPoints: any steps, a kill, a power cut or
// a stop); on Windows, which has no fork, the test program starts itself
// again and runs one test of its own as the child, told what to do through
// its environment, and steps given as a function cannot be run there
// (kHasKillPoints is false: a test that needs them leaves them out).

#include "fs/Faults.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ks::test {

#ifdef _WIN32

// Starts this test program again with only the test `test` ("Suite.Name",
// a disabled one too) to run, the `n`-th change to disk armed to end it
// (KillMode::Kill) and `steps` for it to read (KilledChildSteps), its output
// discarded; waits for it and returns its exit code: fs::kKilledExitCode
// when it ended there, 0 when the test finished first, -1 when it could not
// be started or waited for.
int RunChildKilledAt(int n, const std::string& test, const std::string& steps);

// In such a child: arms its kill point and answers its steps; nothing in a
// process that is not one.
std::optional<std::string> KilledChildSteps();

inline constexpr bool kHasKillPoints = false;

inline int RunKilledAt(int, fs::KillMode, const std::function<void()>&)
{
    throw std::logic_error("no child of given steps on Windows: it has no fork");
}

inline int RunStoppedAt(int, const std::function<void()>&, const std::function<void()>&, bool&)
{
    throw std::logic_error("no child of given steps on Windows: it has no fork");
}

#else

inline constexpr bool kHasKillPoints = true;

// Runs `steps` in a child process with the `n`-th change to disk armed to
// end it; returns its exit code: fs::kKilledExitCode when it ended
// there, 0 when the steps finished first, -1 when it did not exit by itself.
inline int RunKilledAt(int n, fs::KillMode mode, const std::function<void()>& steps)
{
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = fork();
    if (child == 0) {
        fs::ArmKillPoint(n, mode);
        steps();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs `steps` in a child process that stops before its `n`-th change to
// disk; while it is stopped, `whileStopped` runs here (`stopped` tells
// whether it came to that, or the steps finished first), then the child goes
// on to its end. Returns its exit code, -1 when it did not exit by itself.
inline int RunStoppedAt(int n, const std::function<void()>& steps,
                        const std::function<void()>& whileStopped, bool& stopped)
{
    stopped = false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        fs::ArmKillPoint(n, fs::KillMode::Stop);
        steps();
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, WUNTRACED) != child)
        return -1;
    if (WIFSTOPPED(status)) {
        stopped = true;
        const auto goOn = [&] {
            kill(child, SIGCONT);
            return waitpid(child, &status, 0) == child;
        };
        try {
            whileStopped();
        } catch (...) {
            goOn();
            throw;
        }
        if (!goOn())
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

} // namespace ks::test
