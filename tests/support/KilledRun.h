#pragma once

// Runs steps in a child process that a kill point ends at once, as if the
// plug were pulled there (native only: Windows has no fork).

#include "fs/Faults.h"

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace ks::test {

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

} // namespace ks::test
