#include "transfer/SavedGameFiles.h"

#include "fs/FileSystem.h"
#include "transfer/ActivationState.h"
#include "transfer/DataFolders.h"
#include "transfer/GameFolderTest.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace ks::test {
namespace {

const std::string kSfx = "game/" + Slashed(kSoundFolder);
const std::string kBackup = "game/" + Slashed(kBackupFolder) + "/";
const std::string kUnfinished = "game/" + Slashed(kUnfinishedBackupFolder) + "/";
const std::vector<std::string> kAllLists = {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt",
                                            "ORDOSSFX.txt"};

// The game's own content of a list, the same whatever the spelling of its name.
std::string GameContent(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "game " + name + "\r\n";
}

// The names of a folder listing.
std::vector<std::string> Split(const std::string& listing)
{
    std::vector<std::string> names;
    std::istringstream in(listing);
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

class SavedGameFilesTest : public GameFolderTest {
protected:
    SavedGameFilesTest() { MakeGameSoundFolder(); }

    // A backup without the record of what went into the game, as an older
    // version of the program made it: the restore knows the mod's copies by
    // the mod's files. (The record's own part is the commands' tests'.)
    void BackupAsAnOlderVersionMadeIt()
    {
        BackupSoundLists(Listed(), listings_);
        fs::BestEffort(fs::DeleteOneFile(GamePath + kBackupFolder + "\\" + kRecordName));
    }

    static void WriteGameLists(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            WriteBytes(kSfx + name, GameContent(name));
    }

    // The mod's version of a list, in the mod folder and copied over the
    // game's, as activation copies it.
    static void ModReplaces(const std::string& name)
    {
        WriteBytes(name, "mod\r\n");
        WriteBytes(kSfx + name, "mod\r\n");
    }
};

struct ListsCase {
    const char* name;
    std::vector<std::string> lists;      // the game's lists, as spelt on disk
    const char* saved;                   // the backup folder after the backup
    std::vector<std::string> modWrites;  // lists the mod replaced meanwhile
    std::vector<std::string> modDeletes; // lists deactivation deleted meanwhile
    const char* restored;                // the sound folder after the restore
};

TEST_F(SavedGameFilesTest, BackupThenRestoreBringsTheGameListsBack)
{
    const ListsCase cases[] = {
        {"no lists", {}, "", {}, {}, ""},
        {"only Atreides",
         {"AtreidesSFX.txt"},
         "AtreidesSFX.txt",
         {"AtreidesSFX.txt"},
         {},
         "AtreidesSFX.txt"},
        {"all four",
         kAllLists,
         "AtreidesSFX.txt GeneralSFX.txt HarkonnenSFX.txt OrdosSFX.txt",
         {"GeneralSFX.txt", "ORDOSSFX.txt"},
         {"AtreidesSFX.txt"},
         "AtreidesSFX.txt GeneralSFX.txt HarkonnenSFX.txt ORDOSSFX.txt"},
        {"Ordos deleted meanwhile",
         {"ORDOSSFX.txt"},
         "OrdosSFX.txt",
         {},
         {"ORDOSSFX.txt"},
         "OrdosSFX.txt"},
    };
    for (const ListsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        GamePath = folder.Path() + "game\\";
        MakeGameSoundFolder();
        WriteBytes(kSfx + "game.wav", "sound");
        WriteGameLists(c.lists);

        BackupAsAnOlderVersionMadeIt();
        EXPECT_EQ(ListFolder(kBackup), c.saved);
        for (const auto& name : Split(c.saved))
            EXPECT_EQ(ReadBytes(kBackup + name), GameContent(name)) << name;

        for (const auto& name : c.modWrites)
            ModReplaces(name);
        for (const auto& name : c.modDeletes)
            EXPECT_EQ(fs::DeleteOneFile(GamePath + "data\\sfx\\" + name), fs::kErrorSuccess);
        RestoreSoundLists(ReadRecord(), outcome_);
        RemoveSoundBackup();

        EXPECT_EQ(ListFolder(kSfx),
                  std::string(c.restored) + (*c.restored ? " " : "") + "game.wav");
        for (const auto& name : Split(c.restored))
            EXPECT_EQ(ReadBytes(kSfx + name), GameContent(name)) << name;
        EXPECT_FALSE(IsFolder(kBackup));
        EXPECT_FALSE(IsFolder(kUnfinished));
    }
}

TEST_F(SavedGameFilesTest, RestoreWithoutBackupChangesNothing)
{
    WriteGameLists(kAllLists);
    const std::string before = Snapshot("game");

    RestoreSoundLists(ReadRecord(), outcome_);

    EXPECT_EQ(Snapshot("game"), before);
}

TEST_F(SavedGameFilesTest, SecondBackupKeepsTheSavedCopies)
{
    WriteGameLists({"AtreidesSFX.txt"});
    BackupAsAnOlderVersionMadeIt();
    // Activated: the mod's version replaced the game's list, and a list the
    // first backup found missing has appeared.
    ModReplaces("AtreidesSFX.txt");
    WriteGameLists({"GeneralSFX.txt"});

    BackupAsAnOlderVersionMadeIt();

    EXPECT_EQ(ReadBytes(kBackup + "AtreidesSFX.txt"), GameContent("AtreidesSFX.txt"));
    EXPECT_EQ(ReadBytes(kBackup + "GeneralSFX.txt"), GameContent("GeneralSFX.txt"));
    RestoreSoundLists(ReadRecord(), outcome_);
    EXPECT_EQ(ReadBytes(kSfx + "AtreidesSFX.txt"), GameContent("AtreidesSFX.txt"));
}

// A backup copied off a CD or restored by an antivirus program has its files
// read-only: they go all the same, or the folder would stay as the trace of
// an unfinished run and stop the next command.
TEST_F(SavedGameFilesTest, CleanUpTakesReadOnlyCopiesToo)
{
    WriteGameLists(kAllLists);
    BackupAsAnOlderVersionMadeIt();
    WriteBytes(kBackup + "/KSActivator.rec", "not a record\r\n");
    for (const char* name : {"GeneralSFX.txt", "KSActivator.rec"})
        ASSERT_EQ(fs::SetReadOnly(GamePath + "data\\backup of sfx\\" + name, true),
                  fs::kErrorSuccess);
    ModReplaces("GeneralSFX.txt");

    RestoreSoundLists(std::nullopt, outcome_);
    EXPECT_TRUE(RemoveSoundBackup());

    EXPECT_EQ(ReadBytes(kSfx + "GeneralSFX.txt"), GameContent("GeneralSFX.txt"));
    EXPECT_FALSE(IsFolder(kBackup));
    EXPECT_FALSE(IsFolder(kUnfinished));
}

// The backup folder, not KSinfo.dat, says what was saved: every file in it
// goes back to the game's sound folder where the game has none or has the
// mod's copy, a mod updated meanwhile or a file put there by hand included.
TEST_F(SavedGameFilesTest, EverySavedFileGoesBackWhateverTheSoundSectionSaysNow)
{
    WriteGameLists({"GeneralSFX.txt"});
    WriteBytes(kSfx + "Spice.wav", "game spice");
    WriteBytes("Spice.wav", "mod spice\r\n");
    WriteBytes("KSinfo.dat", "Active\r\n\r\nTest\r\n<textures>\r\n<units>\r\n<model>\r\n"
                             "<sfx>\r\nSpice.wav\r\n<strings>\r\n");
    const std::string before = Snapshot("game");
    BackupAsAnOlderVersionMadeIt();
    ModReplaces("GeneralSFX.txt");
    WriteBytes(kSfx + "Spice.wav", "mod spice\r\n");
    WriteBytes(kBackup + "notes.txt", "put here by hand");

    // The mod's new version no longer lists "Spice.wav".
    WriteBytes("KSinfo.dat", "Active\r\n\r\nTest\r\n");
    RestoreSoundLists(ReadRecord(), outcome_);
    EXPECT_EQ(ErrorText, "");
    EXPECT_TRUE(RemoveSoundBackup());

    EXPECT_EQ(ReadBytes(kSfx + "Spice.wav"), "game spice");
    EXPECT_EQ(ReadBytes(kSfx + "GeneralSFX.txt"), GameContent("GeneralSFX.txt"));
    EXPECT_EQ(ReadBytes(kSfx + "notes.txt"), "put here by hand");
    EXPECT_FALSE(IsFolder(kBackup));
    EXPECT_FALSE(IsFolder(kUnfinished));
}

// A game file changed while the mod was active (a game update, say) is
// neither written over nor thrown away: both versions stay until the player
// chooses.
TEST_F(SavedGameFilesTest, AGameFileChangedWhileActiveIsLeftToThePlayer)
{
    WriteGameLists(kAllLists);
    BackupAsAnOlderVersionMadeIt();
    ModReplaces("GeneralSFX.txt");
    WriteBytes(kSfx + "GeneralSFX.txt", "updated by the game\r\n");
    // A list the mod never touched stays exactly as the game has it, even
    // when its text copy differs from it.
    WriteBytes(kSfx + "HarkonnenSFX.txt", "harkonnen\nno final break");
    EXPECT_EQ(fs::DeleteOneFile(GamePath + "data\\backup of sfx\\HarkonnenSFX.txt"),
              fs::kErrorSuccess);
    WriteBytes(kBackup + "HarkonnenSFX.txt", "harkonnen\r\nno final break\r\n");

    RestoreSoundLists(ReadRecord(), outcome_);
    EXPECT_EQ(ReadBytes(kSfx + "GeneralSFX.txt"), "updated by the game\r\n");
    EXPECT_EQ(ReadBytes(kBackup + "GeneralSFX.txt"), GameContent("GeneralSFX.txt"));
    EXPECT_EQ(ReadBytes(kSfx + "HarkonnenSFX.txt"), "harkonnen\nno final break");
    EXPECT_EQ(outcome_.filesStillToUndo, 1);
    EXPECT_NE(ErrorText.find("Left in the backup: \"" + GamePath +
                             "data\\backup of sfx\\GeneralSFX.txt\": the game's"),
              std::string::npos)
        << ErrorText;
}

TEST_F(SavedGameFilesTest, FailedCopyBackKeepsEverySavedCopy)
{
    WriteGameLists(kAllLists);
    BackupAsAnOlderVersionMadeIt();
    for (const auto& name : kAllLists)
        EXPECT_EQ(fs::DeleteOneFile(GamePath + "data\\sfx\\" + name), fs::kErrorSuccess);
    EXPECT_EQ(fs::RemoveFolder(GamePath + "data\\sfx"), fs::kErrorSuccess);

    EXPECT_EQ(IoErrorOf([this] { RestoreSoundLists(ReadRecord(), outcome_); }), "Invalid filename");

    EXPECT_EQ(ListFolder(kBackup), "AtreidesSFX.txt GeneralSFX.txt HarkonnenSFX.txt OrdosSFX.txt");
}

TEST_F(SavedGameFilesTest, BackupFolderFollowsGamePathAsItStands)
{
    WriteGameLists(kAllLists);
    const std::string game = Snapshot("game");

    // A file in the backup folder's place: the backup cannot be completed,
    // and the game keeps its lists.
    WriteBytes("game/data/backup of sfx", "in the way");
    EXPECT_EQ(IoErrorOf([this] { BackupSoundLists(Listed(), listings_); }), "I/O error 183");
    EXPECT_EQ(fs::DeleteOneFile(GamePath + "data\\backup of sfx"), fs::kErrorSuccess);
    FinishUnfinishedBackup();
    EXPECT_EQ(Snapshot("game"), game);

    // Without its final backslash: a new folder beside the game folder, and
    // no lists found there.
    GamePath = folder_.Path() + "game";
    BackupAsAnOlderVersionMadeIt();
    EXPECT_TRUE(IsFolder("gamedata/backup of sfx"));
    EXPECT_EQ(ListFolder("gamedata/backup of sfx"), "");

    // Empty: relative to the mod folder, which must hold "data".
    GamePath.clear();
    EXPECT_EQ(IoErrorOf([this] { BackupSoundLists(Listed(), listings_); }),
              "Unable to create directory");
    EXPECT_FALSE(IsFolder("data"));
    WriteBytes("data/sfx/HarkonnenSFX.txt", "mod folder\r\n");
    BackupAsAnOlderVersionMadeIt();
    EXPECT_EQ(ListFolder("data/backup of sfx"), "HarkonnenSFX.txt");
}

TEST_F(SavedGameFilesTest, SoundListsAreKnownAsWindowsReadsTheirNames)
{
    // Windows reads "GeneralSFX.txt. " as "GeneralSFX.txt".
    for (const char* name : {"AtreidesSFX.txt", "ordossfx.TXT", "OrdosSFX.txt", "GeneralSFX.txt. ",
                             ".\\HarkonnenSFX.txt", "GeneralSFX.txt\\"})
        EXPECT_TRUE(IsSoundList(name)) << name;
    for (const char* name : {"Kestrane.wav", "sub\\AtreidesSFX.txt", "AtreidesSFX.txt.bak"})
        EXPECT_FALSE(IsSoundList(name)) << name;
}

TEST_F(SavedGameFilesTest, AnInterruptedBackupIsFinishedFirst)
{
    // Stopped after a partial copy of one list and a whole one of another.
    WriteGameLists({"AtreidesSFX.txt", "GeneralSFX.txt"});
    WriteBytes(kUnfinished + std::string("KSActivator.tmp"), "half a list");
    WriteBytes(kUnfinished + std::string("GeneralSFX.txt"), GameContent("GeneralSFX.txt"));
    EXPECT_TRUE(ActivationNotUndone());
    EXPECT_FALSE(BackupFolderExists());

    BackupSoundLists(Listed(), listings_);
    EXPECT_EQ(ListFolder(kBackup), "AtreidesSFX.txt GeneralSFX.txt KSActivator.rec");
    EXPECT_FALSE(IsFolder(kUnfinished));
}

TEST_F(SavedGameFilesTest, BackupThatCannotSaveAListStopsBeforeAnythingIsReplaced)
{
    WriteGameLists(kAllLists);
    // Saving the second list fails at its last step.
    fs::ArmFault(fs::FaultOp::Move, 2, fs::kErrorAccessDenied);
    EXPECT_EQ(IoErrorOf([this] { BackupSoundLists(Listed(), listings_); }), "File access denied");
    // Not a record yet: the backup folder appears only when it is complete.
    EXPECT_FALSE(IsFolder(kBackup));
    EXPECT_EQ(ListFolder(kUnfinished), "AtreidesSFX.txt");
}

} // namespace
} // namespace ks::test
