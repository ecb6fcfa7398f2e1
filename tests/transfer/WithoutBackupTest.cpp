#include "transfer/WithoutBackup.h"

#include "fs/Faults.h"
#include "transfer/DataFolders.h"
#include "transfer/GameFolderTest.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace ks::test {
namespace {

using WithoutBackupTest = GameFolderTest;

// After a deactivation by the record: of the listed buildings, one the game
// holds with the mod folder's bytes that the record lacks is named; one the
// record holds, one the game has other bytes for and one the game lacks are
// not.
TEST_F(WithoutBackupTest, SameFilesNotRecordedNamesTheModsFilesTheRecordLacks)
{
    const std::string buildings = "game/" + Slashed(kBuildingsFolder);
    for (const auto& [name, inMod, inGame] :
         {std::tuple{"Old.xbf", "old", "old"}, std::tuple{"Kept.xbf", "kept", "kept"},
          std::tuple{"Other.xbf", "mod's", "game's"}}) {
        WriteBytes(name, inMod);
        WriteBytes(buildings + name, inGame);
    }
    WriteBytes("Missing.xbf", "missing");
    ListedFiles listed;
    listed[0] = {"Old.xbf", "Kept.xbf", "Other.xbf", "Missing.xbf"};
    RecordedFile kept;
    kept.entry = "Kept.xbf";
    kept.section = 0;
    const Record record = {kept};
    EXPECT_EQ(SameFilesNotRecorded(listed, record),
              std::vector<std::string>{GamePath + kBuildingsFolder + "Old.xbf"});

    // One that cannot be read (the game holds it) proves nothing.
    fs::ArmFault(fs::FaultOp::Open, 1, fs::kErrorSharingViolation);
    EXPECT_TRUE(SameFilesNotRecorded(listed, record).empty());
    EXPECT_TRUE(fs::FaultFired());
}

// The file with the mod folder's bytes proves the lone one the mod's: while
// the lone one cannot go back (a full disk), the proof stays in the game;
// once it went back, the proof goes too.
TEST_F(WithoutBackupTest, TheProofGoesOnlyAfterEveryFileItProvesWentBack)
{
    const std::string buildings = "game/" + Slashed(kBuildingsFolder);
    WriteBytes("Same.xbf", "same");
    WriteBytes(buildings + "Same.xbf", "same");
    WriteBytes(buildings + "Lone.xbf", "lone");
    ListedFiles listed;
    listed[0] = {"Same.xbf", "Lone.xbf"};
    const ModFilesInGame found = FindModFilesInGame(listed);
    ASSERT_EQ(found.same.size(), 1u);
    ASSERT_EQ(found.onlyInGame.size(), 1u);

    CommandOutcome outcome;
    fs::ArmFault(fs::FaultOp::Move, 1, fs::kErrorDiskFull);
    TakeOutWithoutBackup(found, true, outcome);
    fs::DisarmFaults();
    EXPECT_EQ(outcome.filesStillToUndo, 1);
    EXPECT_TRUE(IsFile(buildings + "Same.xbf"));
    EXPECT_TRUE(IsFile(buildings + "Lone.xbf"));

    CommandOutcome again;
    TakeOutWithoutBackup(FindModFilesInGame(listed), true, again);
    EXPECT_EQ(again.filesStillToUndo, 0);
    EXPECT_FALSE(IsFile(buildings + "Same.xbf"));
    EXPECT_EQ(ReadBytes("Lone.xbf"), "lone");
    EXPECT_EQ(ReadBytes("Same.xbf"), "same");
}

} // namespace
} // namespace ks::test
