// The game folder at start-up and on the command line: the game found by
// itself, a recorded folder that is not the game asked again (never while an
// activation is in it), and "/gamefolder".

#include "CommandLine.h"
#include "mainunit/ModFixture.h"
#include "modinfo/GameFinder.h"
#include "modinfo/GameFolder.h"

#ifndef _WIN32
#include "fs/posix/Registry.h"
#endif

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;

const std::string kPrompt =
    "Please fill in the full directory where Emperor is located (for example: \"C:\\Program "
    "Files\\Emperor\\\") end with a \"\\\". This is only asked once";

class GameFolderQuestionTest : public ModFixture {
protected:
    int Run(const Strings& arguments)
    {
        dialogs_.Clear();
        return RunProgram(ParseCommandLine(arguments));
    }

    // The mod folder itself holds the game's sound lists: the mod was
    // unpacked into the game folder, which is then the one found.
    std::string UnpackIntoTheGame()
    {
        for (const auto& [name, bytes] : GameSoundLists())
            WriteBytes("data/sfx/" + name, bytes);
        return folder_.Path().substr(0, folder_.Path().size() - 1) + "\\";
    }
};

TEST_F(GameFolderQuestionTest, TheQuestionOpensWithTheGameFound)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    const std::string found = UnpackIntoTheGame();
    dialogs_.AnswerInput(found);
    StartProgram();

    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].defaultText, found);
    EXPECT_TRUE(dialogs_.Shown()[0].browse);
    EXPECT_EQ(GamePath, found);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText("Unactive", found));
}

// A game folder recorded by an earlier version, or moved since: asked again
// at the start, saying why; answered, the commands work there.
TEST_F(GameFolderQuestionTest, ARecordedFolderThatIsNotTheGameIsAskedAgain)
{
    const std::string moved = folder_.Path() + "moved\\";
    LayOut("Unactive", &moved);
    dialogs_.AnswerInput("D:\\Emprer");
    dialogs_.AnswerInput(gamePath_);
    StartProgram();

    ASSERT_EQ(dialogs_.Shown().size(), 2u);
    EXPECT_EQ(dialogs_.Shown()[0].text, "The game folder recorded in \"KSinfo.dat\", \"" + moved +
                                            "\", does not hold the game (it has no data\\sfx\\ "
                                            "with the game's sound lists): choose it again.\n\r" +
                                            kPrompt);
    EXPECT_EQ(dialogs_.Shown()[1].text, std::string(kNotTheGameText) + "\n\r" + kPrompt);
    EXPECT_EQ(GamePath, gamePath_);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));
    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
}

// While the recorded folder holds an activation (the game's files saved in
// its backup folder), it is never asked again: the commands refuse and say
// how to put the game back.
TEST_F(GameFolderQuestionTest, NeverAskedAgainWhileAnActivationIsInTheRecordedFolder)
{
    for (const char* backup : {kBackupFolder, kUnfinishedBackupFolder}) {
        SCOPED_TRACE(backup);
        TestFolder run;
        gamePath_ = run.Path() + "game\\";
        LayOut("Active");
        MakeFolder(InGame(backup));
        WriteBytes(InGame(backup) + "/GeneralSFX.txt", "general 1\r\n");
        std::filesystem::remove_all("game/data/sfx");
        const std::string before = Snapshot(".");
        dialogs_.Clear();
        StartProgram();
        EXPECT_TRUE(dialogs_.Shown().empty());
        EXPECT_EQ(GamePath, gamePath_);

        Click(Command::Deactivate);
        EXPECT_EQ(Messages(),
                  Strings{"Could not find the game folder \"" + gamePath_ +
                          "data\\sfx\\\". Nothing was changed.\n\rThe mod was activated in \"" +
                          gamePath_ +
                          "\" and its backup of the game's files is still there: put the game "
                          "back where it was (its data\\sfx\\ folder with the game's sound lists, "
                          "in \"" +
                          gamePath_ +
                          "\") and press Deactivate. Then the game can move: this program asks "
                          "for its new folder at the next start."});
        EXPECT_EQ(Snapshot("."), before);
    }
}

TEST_F(GameFolderQuestionTest, GameFolderSwitchRecordsOnlyTheGame)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    const std::string before = Snapshot(".");
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        const std::string wrong = folder_.Path() + "nowhere";
        Strings arguments{"/gamefolder", wrong};
        if (quiet)
            arguments.push_back("/quiet");
        EXPECT_EQ(Run(arguments), kExitNotDone);
        EXPECT_EQ(Messages(), quiet
                                  ? Strings{}
                                  : Strings{"The game folder was not recorded. \"" + wrong +
                                            "\\\": " + kNotTheGameText + " Nothing was changed."});
        arguments.push_back("/activate");
        EXPECT_EQ(Run(arguments), kExitNotDone);
        EXPECT_EQ(Snapshot("."), before);
    }

    EXPECT_EQ(Run({"/gamefolder", " \"" + gamePath_ + "\""}), kExitDone);
    EXPECT_EQ(Messages(), Strings{"The game folder \"" + gamePath_ + "\" is recorded."});
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));

    LayOut("Unactive", &empty);
    EXPECT_EQ(Run({"/gamefolder", gamePath_, "/activate", "/quiet"}), kExitDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Active"));
    EXPECT_NE(CommandLineHelp().find("\n\r/gamefolder \"PATH\": "), std::string::npos);
}

// Quiet, with no game folder recorded: the one game found is used.
TEST_F(GameFolderQuestionTest, QuietUsesTheOneGameFound)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    const std::string found = UnpackIntoTheGame();
    EXPECT_EQ(Run({"/activate", "/quiet"}), kExitDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText("Active", found));
    EXPECT_TRUE(IsFile("data/sfx/Kestrane.wav"));
}

#ifndef _WIN32
// One game that the look reaches twice, by the path an installer recorded
// and through a link where the game's folder used to be (C:\Games moved to
// another disk), is one game: quiet, it is recorded, with the installer's
// path, the first found. Natively only: the machine is the POSIX twin's, and
// Wine's CreateSymbolicLinkW makes no link.
TEST_F(GameFolderQuestionTest, QuietUsesTheOneGameReachedByTwoPaths)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    fs::posix::ClearMachine();
    fs::posix::SetFixedDrives({folder_.Path() + "c/"});
    MakeFolder("c");
    std::filesystem::create_directory_symlink(folder_.Path(), folder_.Path() + "c/Games");
    fs::posix::SetRegistryString(fs::RegistryRoot::LocalMachine32,
                                 std::string(kUninstallKey) + "\\Emperor", "InstallLocation",
                                 folder_.Path() + "game");
    const int exitCode = Run({"/activate", "/quiet"});
    fs::posix::ClearMachine();
    EXPECT_EQ(exitCode, kExitDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Active"));
    EXPECT_TRUE(IsFile("game/data/sfx/Kestrane.wav"));
}
#endif

} // namespace
} // namespace ks::test
