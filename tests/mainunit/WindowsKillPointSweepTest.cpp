// Nothing is lost, whenever the program dies, on the Win32 layer: each
// command runs in a child process (this test program started again, running
// KilledChild) that its kill point ends at once, with no clean-up
// (TerminateProcess), at a sample of its changes to disk; then the ways back
// of mainunit/KillPointSweep.h. Each start of a child costs a few hundred
// milliseconds under Wine, so the sample is every k-th change of each
// command, k chosen from a first run that counts them. A power cut and a
// stop are the native sweep's (Faults.h).

#include "mainunit/KillPointSweep.h"
#include "support/KilledRun.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>

namespace ks::test {
namespace {

// About this many deaths per command, each followed by three ways back.
constexpr int kKillPointsPerCommand = 60;

constexpr const char* kChildTest = "WindowsKillPointSweepTest.DISABLED_KilledChild";

class WindowsKillPointSweepTest : public KillPointSweep {
protected:
    // The changes to disk `command` makes, in a run as the sweep lays it out.
    int ChangesOf(Command command)
    {
        TestFolder run;
        Prepare(command, run);
        const unsigned long long before = fs::ChangesMade();
        Click(command);
        return static_cast<int>(fs::ChangesMade() - before);
    }

    // `command` in a child started in the working folder, killed at its
    // `n`-th change to disk.
    static int KilledInChild(int n, Command command)
    {
        const std::string steps =
            std::string(command == Command::Activate ? "Activate" : "Deactivate") + "\n" +
            Utf8Path(std::filesystem::current_path());
        return RunChildKilledAt(n, kChildTest, steps);
    }
};

TEST_F(WindowsKillPointSweepTest, NothingIsLostWheneverTheProgramDies)
{
    const int activate = ChangesOf(Command::Activate);
    const int deactivate = ChangesOf(Command::Deactivate);
    ASSERT_GT(activate, 0);
    ASSERT_GT(deactivate, 0);
    const auto step = [&](Command command) {
        const int changes = command == Command::Activate ? activate : deactivate;
        return std::max(1, (changes + kKillPointsPerCommand - 1) / kKillPointsPerCommand);
    };
    const Counts counts =
        SweepWaysBack({fs::KillMode::Kill}, step, [](int n, fs::KillMode, Command command) {
            return KilledInChild(n, command);
        });
    std::cout << "kill-point sweep (Windows layer): " << counts.killPoints << " kill points, "
              << counts.recoveries << " recoveries\n";
    EXPECT_GE(counts.killPoints, kKillPointsPerCommand);
}

// The child of a death: the program started in the folder the sweep laid
// out, and the command clicked, its kill point armed (support/KilledRun.h).
// Run by the sweep only.
TEST_F(WindowsKillPointSweepTest, DISABLED_KilledChild)
{
    const std::optional<std::string> steps = KilledChildSteps();
    ASSERT_TRUE(steps.has_value()) << "started by NothingIsLostWheneverTheProgramDies only";
    const std::size_t end = steps->find('\n');
    ASSERT_NE(end, std::string::npos);
    const Command command =
        steps->substr(0, end) == "Activate" ? Command::Activate : Command::Deactivate;
    std::string folder = steps->substr(end + 1);
    if (folder.back() != '\\')
        folder += '\\';
    std::filesystem::current_path(NativePath(folder));
    gamePath_ = folder + "game\\";
    StartProgram();
    Click(command);
}

} // namespace
} // namespace ks::test
