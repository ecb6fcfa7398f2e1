// Two copies of the program at once (a launcher started twice, two
// windows): the first runs its command in a child process, stopped before its
// n-th change to disk; every way a second copy can start, in this process,
// is refused with the box and changes nothing; then the first goes on and
// finishes as if alone. Native only: the first copy is a forked child.

#include "CommandLine.h"
#include "CommandLock.h"
#include "mainunit/ModFixture.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;

const std::string kBusyStart = "Another copy of KSActivator is working on the game in \"";
const std::string kBusyEnd = "\". Nothing was changed.\n\rWait for it to finish (it may be "
                             "waiting for you to close one of its boxes), then ";

class SecondCopyTest : public ModFixture {
protected:
    // A second copy does not wait: the first is stopped until the test
    // lets it go on.
    SecondCopyTest() { SetCommandLockWait(std::chrono::milliseconds(0)); }
    ~SecondCopyTest() override
    {
        SetCommandLockWait(std::chrono::milliseconds(5000));
        if (first_ > 0) {
            kill(first_, SIGKILL);
            waitpid(first_, nullptr, 0);
        }
    }

    int Run(const Strings& arguments)
    {
        dialogs_.Clear();
        return RunProgram(ParseCommandLine(arguments));
    }

    // Starts the command line `arguments` in a child process that stops
    // before its `n`-th change to disk. False when it finished before it.
    bool StartFirstStoppedAt(int n, const Strings& arguments)
    {
        std::fflush(nullptr);
        first_ = fork();
        if (first_ == 0) {
            fs::ArmKillPoint(n, fs::KillMode::Stop);
            _exit(RunProgram(ParseCommandLine(arguments)));
        }
        int status = 0;
        EXPECT_EQ(waitpid(first_, &status, WUNTRACED), first_);
        if (WIFSTOPPED(status))
            return true;
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kExitDone);
        first_ = -1;
        return false;
    }

    // Lets the first copy go on; its exit code.
    int FinishFirst()
    {
        kill(first_, SIGCONT);
        int status = 0;
        EXPECT_EQ(waitpid(first_, &status, 0), first_);
        first_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Every way a second copy starts, while the first is stopped: each is
    // refused, with the box unless quiet, and changes nothing.
    void ExpectEverySecondCopyRefused()
    {
        const std::string before = Snapshot(".");
        const std::string busy = kBusyStart + gamePath_ + kBusyEnd;
        const struct {
            Strings arguments;
            std::string box;
        } lines[] = {
            {{"/activate", "/quiet"}, ""},
            {{"/deactivate", "/quiet"}, ""},
            {{"/activate"}, busy + "start this command again."},
            {{"/gamefolder", gamePath_}, busy + "start this command again."},
        };
        for (const auto& line : lines) {
            SCOPED_TRACE(line.arguments.front() + (line.box.empty() ? " quiet" : ""));
            EXPECT_EQ(Run(line.arguments), kExitNotDone);
            EXPECT_EQ(Messages(), line.box.empty() ? Strings{} : Strings{line.box});
            EXPECT_EQ(Snapshot("."), before);
        }

        // The window: its start-up says so, and so does each button while
        // the first is at work; the window stays.
        dialogs_.Clear();
        StartProgram();
        EXPECT_EQ(Messages(), Strings{busy + "press Activate or Deactivate."});
        Click(Command::Deactivate);
        EXPECT_EQ(Messages(), Strings{busy + "press Deactivate again."});
        EXPECT_EQ(form_->LastResult(), CommandResult::Refused);
        EXPECT_EQ(Snapshot("."), before);

        // Another mod folder on the same game.
        {
            TestFolder otherMod;
            WriteBytes("KSinfo.dat", InfoFor("Unactive"));
            EXPECT_EQ(Run({"/activate"}), kExitNotDone);
            EXPECT_EQ(Messages(), Strings{busy + "start this command again."});
            EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));
        }
        EXPECT_EQ(Snapshot("."), before);
    }

    pid_t first_ = -1;
};

// At every change to disk of either command: the second copy is refused and
// changes nothing, the first finishes, and Deactivate then gives the game
// back as it was.
TEST_F(SecondCopyTest, IsRefusedWhileTheFirstIsAtAnyChangeAndChangesNothing)
{
    for (const Command command : {Command::Activate, Command::Deactivate}) {
        const Strings first = {command == Command::Activate ? "/activate" : "/deactivate",
                               "/quiet"};
        int stops = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(first.front() + " stopped at change " + std::to_string(n));
            TestFolder run;
            gamePath_ = run.Path() + "game\\";
            LayOut();
            const std::string before = Snapshot(".");
            if (command == Command::Deactivate) {
                ASSERT_EQ(Run({"/activate", "/quiet"}), kExitDone);
            }
            if (!StartFirstStoppedAt(n, first))
                break;
            ++stops;
            ExpectEverySecondCopyRefused();
            EXPECT_EQ(FinishFirst(), kExitDone);
            if (command == Command::Activate) {
                EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Active"));
                EXPECT_EQ(Run({"/deactivate", "/quiet"}), kExitDone);
            }
            ExpectBackAsBefore();
            EXPECT_EQ(Snapshot("."), before);
            if (HasFailure())
                return;
        }
        EXPECT_GT(stops, 10);
    }
}

// The window that was refused at start-up reads the folders at its first
// press once the other copy is done, and the command runs.
TEST_F(SecondCopyTest, AWindowRefusedAtStartUpWorksOnceTheFirstIsDone)
{
    LayOut();
    const std::string before = Snapshot(".");
    ASSERT_TRUE(StartFirstStoppedAt(1, {"/activate", "/quiet"}));
    StartProgram();
    EXPECT_TRUE(form_->WaitsForOtherCopy());
    EXPECT_EQ(FinishFirst(), kExitDone);

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_FALSE(form_->WaitsForOtherCopy());
    EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(Snapshot("."), before);
}

// A copy that dies holding the folders lets go of them with its death: the
// next command takes them and finishes what it left, as after any kill.
TEST_F(SecondCopyTest, ACopyKilledAtWorkLetsGoOfTheFolders)
{
    LayOut();
    const std::string before = Snapshot(".");
    ASSERT_TRUE(StartFirstStoppedAt(12, {"/activate", "/quiet"}));
    kill(first_, SIGKILL);
    waitpid(first_, nullptr, 0);
    first_ = -1;
    EXPECT_EQ(Run({"/deactivate", "/quiet"}), kExitDone);
    ExpectBackAsBefore();
    EXPECT_EQ(Snapshot("."), before);
}

} // namespace
} // namespace ks::test
