// The game folder question: the game found by itself in the edit field,
// every answer checked and asked again with the reason, and the answers the
// command line gives.

#include "modinfo/GameFolder.h"

#include "modinfo/GameFinder.h"
#include "modinfo/ModInfo.h"
#include "support/TestFolder.h"
#include "ui/Dialogs.h"
#include "ui/headless/HeadlessBackend.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace ks {
namespace {

using test::ReadBytes;
using test::WriteBytes;

const std::string kPrompt =
    "Please fill in the full directory where Emperor is located (for example: \"C:\\Program "
    "Files\\Emperor\\\") end with a \"\\\". This is only asked once";
const std::string kAgain = std::string(kNotTheGameText) + "\n\r" + kPrompt;

void LayOutGame(const std::string& folder)
{
    for (const char* list :
         {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt", "ORDOSSFX.txt"})
        WriteBytes(folder + "/data/sfx/" + list, "Select.wav\r\n");
}

std::string InfoText(const std::string& gameLine)
{
    return "Unactive\r\n" + gameLine + "\r\nline 3\r\n";
}

class GameFolderTest : public ::testing::Test {
protected:
    GameFolderTest()
    {
        LayOutGame("Emperor");
        WriteBytes("KSinfo.dat", InfoText("[Empty]"));
    }

    // The game folder as the player gives it, in full.
    std::string Game() const { return folder_.Path() + "Emperor"; }

    test::TestFolder folder_;
    ui::headless::Session ui_;
    ui::headless::ScriptedDialogs& dialogs_ = ui_.dialogs;
};

// What players paste or type: blanks, quotes ("Copy as path"), no final
// separator, forward slashes.
TEST_F(GameFolderTest, AnswersAsPlayersGiveThemCount)
{
    std::string slashes = Game();
    for (char& c : slashes)
        if (c == '\\')
            c = '/';
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Game() + "\\", Game() + "\\"},        {Game(), Game() + "\\"},
        {"\"" + Game() + "\"", Game() + "\\"}, {"  \"" + Game() + "\\\"\t ", Game() + "\\"},
        {" " + Game() + " ", Game() + "\\"},   {slashes + "/", slashes + "/"},
    };
    for (const auto& [answer, recorded] : cases) {
        SCOPED_TRACE(answer);
        WriteBytes("KSinfo.dat", InfoText("[Empty]"));
        dialogs_.Clear();
        dialogs_.AnswerInput(answer);
        EXPECT_EQ(GetGamePath(), recorded);
        ASSERT_EQ(dialogs_.Shown().size(), 1u);
        EXPECT_TRUE(dialogs_.Shown()[0].browse);
        EXPECT_EQ(dialogs_.Shown()[0].text, kPrompt);
        EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(recorded));
    }
}

// OK with a folder that is not the game is asked again at once, the first
// line saying why and the answer kept in the field to put right; Cancel
// records the box's default unchecked, as it always has.
TEST_F(GameFolderTest, EveryAnswerIsCheckedAndAskedAgain)
{
    WriteBytes("Elsewhere/data/sfx/AtreidesSFX.txt", "x");
    struct Case {
        std::string name;
        std::vector<std::optional<std::string>> answers; // nothing: Cancel
        std::vector<std::string> shown;                  // the field as each box opened
        std::string recorded;
    };
    const std::vector<Case> cases = {
        {"a typo, then put right", {"D:\\Emprer", Game()}, {"C:\\", "D:\\Emprer\\"}, Game() + "\\"},
        {"an empty answer, the default, the folder above the game, the mod folder",
         {"", "C:\\", folder_.Path(), ".", Game() + "\\data"},
         {"C:\\", "C:\\", "C:\\", folder_.Path(), ".\\"},
         ""},
        {"a folder with one sound list, the marker of no answer",
         {folder_.Path() + "Elsewhere", "[Empty]", Game()},
         {"C:\\", folder_.Path() + "Elsewhere\\", "[Empty]"},
         Game() + "\\"},
        {"a wrong answer, then Cancel",
         {"D:\\Emprer", std::nullopt},
         {"C:\\", "D:\\Emprer\\"},
         "C:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("KSinfo.dat", InfoText("[Empty]"));
        dialogs_.Clear();
        for (const auto& answer : c.answers)
            answer ? dialogs_.AnswerInput(*answer) : dialogs_.CancelInput();
        // The one case whose answers all fail ends with the game.
        if (c.recorded.empty())
            dialogs_.AnswerInput(Game());
        const std::string recorded = c.recorded.empty() ? Game() + "\\" : c.recorded;
        EXPECT_EQ(GetGamePath(), recorded);
        ASSERT_EQ(dialogs_.Shown().size(), c.shown.size() + (c.recorded.empty() ? 1 : 0));
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(dialogs_.Shown()[i].caption, "Emperor folder?");
            EXPECT_EQ(dialogs_.Shown()[i].text, i == 0 ? kPrompt : kAgain) << i;
            EXPECT_EQ(dialogs_.Shown()[i].defaultText, c.shown[i]) << i;
        }
        EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(recorded));
    }
}

// A mod unpacked inside the game: the question opens with the game's folder,
// with its final separator, in the field; Cancel records it.
TEST_F(GameFolderTest, TheGameFoundIsInTheField)
{
    const std::string mod = folder_.Path() + "Emperor/Mods/Kestrane";
    std::filesystem::create_directories(mod);
    std::filesystem::current_path(mod);
    WriteBytes("KSinfo.dat", InfoText("[Empty]"));
    const std::string found = Game() + "\\";

    dialogs_.CancelInput();
    EXPECT_EQ(GetGamePath(), found);
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].defaultText, found);
    EXPECT_EQ(dialogs_.Shown()[0].text, kPrompt);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(found));
}

// Asked again for a recorded folder that is not the game: the first line
// says which folder and why. Quiet, nothing is asked: the one game found is
// recorded, and without one nothing is written.
TEST_F(GameFolderTest, ARecordedFolderThatIsNotTheGameIsAskedAgain)
{
    const std::string moved = "D:\\Old\\Emperor\\";
    WriteBytes("KSinfo.dat", InfoText(moved));
    dialogs_.AnswerInput(Game());
    EXPECT_EQ(AskGamePathAgain(moved), Game() + "\\");
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].text,
              "The game folder recorded in \"KSinfo.dat\", \"D:\\Old\\Emperor\\\", does not hold "
              "the game (it has no data\\sfx\\ with the game's sound lists): choose it again.\n\r" +
                  kPrompt);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(Game() + "\\"));

    dialogs_.Clear();
    ui::Dialogs().SetQuiet(true);
    WriteBytes("KSinfo.dat", InfoText(moved));
    EXPECT_EQ(AskGamePathAgain(moved), moved);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(moved));
    EXPECT_FALSE(RecordFoundGame());
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(moved));

    // The mod folder inside the game: that one is found.
    std::filesystem::create_directories(Game() + "/Mods");
    std::filesystem::current_path(Game() + "/Mods");
    WriteBytes("KSinfo.dat", InfoText(moved));
    EXPECT_EQ(AskGamePathAgain(moved), Game() + "\\");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(Game() + "\\"));
    WriteBytes("KSinfo.dat", InfoText("[Empty]"));
    EXPECT_TRUE(RecordFoundGame());
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(Game() + "\\"));
    EXPECT_TRUE(dialogs_.Shown().empty());
}

// The command line's answer: recorded when it holds the game; otherwise the
// reason, and nothing written.
TEST_F(GameFolderTest, ACommandLineAnswerIsCheckedBeforeItIsRecorded)
{
    EXPECT_EQ(RecordGameFolder("D:\\Emprer"), "\"D:\\Emprer\\\": " + std::string(kNotTheGameText));
    EXPECT_EQ(RecordGameFolder(""), "\"\": " + std::string(kNotTheGameText));
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText("[Empty]"));
    EXPECT_EQ(RecordGameFolder("\"" + Game() + "\""), "");
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoText(Game() + "\\"));
    EXPECT_TRUE(dialogs_.Shown().empty());
}

} // namespace
} // namespace ks
