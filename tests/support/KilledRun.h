#pragma once

// Runs steps in a child process that a kill point ends at once, as if the
// plug were pulled there. Natively the child is forked and runs the steps
// given; on Windows, which has no fork, the test program starts itself again
// and runs one test of its own as the child, told what to do through its
// environment.

#include "fs/Faults.h"

#include <string>

#ifdef _WIN32
#include <optional>
#else
#include <cstdio>
#include <functional>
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

#else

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

#endif

} // namespace ks::test
