// What a file in the game is, on each kind of evidence but the record's
// (RecordTest): the mod's file byte for byte, the text copy of it, the
// game's file saved in the backup.

#include "transfer/GameFileStanding.h"

#include "transfer/GameFolderTest.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace ks::test {
namespace {

class GameFileStandingTest : public GameFolderTest {};

TEST_F(GameFileStandingTest, EachKindOfEvidenceTellsItsCases)
{
    enum class By { ModsFile, ModsTextCopy, SavedCopy, SavedList };
    constexpr const char* kLinked = "(one file with the other)";
    const struct {
        const char* what;
        By by;
        std::string told;                // the bytes of the file that tells
        std::optional<std::string> game; // none: the game has no such file
        InGame standing;
    } cases[] = {
        {"one file with the mod's", By::ModsFile, "mod\r\n", kLinked, InGame::OneFile},
        {"one file with the mod's, as a text copy", By::ModsTextCopy, "mod\r\n", kLinked,
         InGame::OneFile},
        {"one file with the saved copy", By::SavedList, "list\r\n", kLinked, InGame::OneFile},
        {"not in the game", By::ModsFile, "mod\r\n", std::nullopt, InGame::Absent},
        {"not in the game, for a text copy", By::ModsTextCopy, "mod\r\n", std::nullopt,
         InGame::Absent},
        {"the mod's bytes", By::ModsFile, "mod\r\n", "mod\r\n", InGame::ModsCopy},
        {"other bytes than the mod's", By::ModsFile, "mod\r\n", "game\r\n", InGame::Other},
        {"the mod's text copy", By::ModsTextCopy, "a\nb", "a\r\nb\r\n", InGame::ModsCopy},
        {"the mod's bytes are not its text copy", By::ModsTextCopy, "a\nb", "a\nb", InGame::Other},
        {"the text copy is not the mod's bytes", By::ModsFile, "a\nb", "a\r\nb\r\n", InGame::Other},
        {"the saved bytes", By::SavedCopy, "game\n", "game\n", InGame::GamesOwn},
        {"a list saved as its text copy", By::SavedList, "a\r\nb\r\n", "a\nb", InGame::GamesOwn},
        {"a file saved is saved byte for byte", By::SavedCopy, "a\r\nb\r\n", "a\nb", InGame::Other},
        {"a list changed since it was saved", By::SavedList, "a\r\nb\r\n", "a\r\nc\r\n",
         InGame::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder run;
        const std::string told = "told.txt";
        const std::string game = "game\\data\\sfx\\Game.txt";
        WriteBytes(told, c.told);
        MakeFolder("game/data/sfx");
        if (c.game == kLinked)
            std::filesystem::create_hard_link(told, "game/data/sfx/Game.txt");
        else if (c.game)
            WriteBytes("game/data/sfx/Game.txt", *c.game);
        switch (c.by) {
        case By::ModsFile: EXPECT_EQ(StandingOf(game, ModsFile{told}), c.standing); break;
        case By::ModsTextCopy: EXPECT_EQ(StandingOf(game, ModsTextCopy{told}), c.standing); break;
        case By::SavedCopy: EXPECT_EQ(StandingOf(game, SavedCopy{told}), c.standing); break;
        case By::SavedList: EXPECT_EQ(StandingOf(game, SavedCopy{told, true}), c.standing); break;
        }
    }
}

} // namespace
} // namespace ks::test
