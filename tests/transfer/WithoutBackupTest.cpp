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

} // namespace
} // namespace ks::test
