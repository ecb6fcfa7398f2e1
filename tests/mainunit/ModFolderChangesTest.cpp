// Deactivate gives the game back exactly as it was, whatever the player did
// to the mod folder while the mod was active: a newer version unpacked over
// it, the folder unpacked afresh, KSinfo.dat edited, a listed file missing,
// another game folder on line 2, a game update in between.

#include "mainunit/ModFixture.h"

#include <gtest/gtest.h>
#include <sstream>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;
using Kind = ui::headless::ShownDialog::Kind;

const std::string kEmpty = "[Empty]";

class ModFolderChangesTest : public ModFixture {
protected:
    // Unpacks `files` over the mod folder with KSinfo.dat as a modder ships
    // it, and starts the program again, which asks for the game folder.
    void Unpack(const std::vector<ModFile>& files)
    {
        for (const auto& file : files)
            WriteBytes(file.name, file.bytes);
        WriteBytes("KSinfo.dat", InfoText("Unactive", kEmpty, files));
        dialogs_.AnswerInput(gamePath_);
        StartProgram();
    }

    // The files the mod folder holds, with their bytes, sorted by name.
    static std::string ModFolder()
    {
        std::istringstream names(ListFolder("."));
        std::string files;
        for (std::string name; names >> name;)
            if (name != "game" && name != "KSinfo.dat")
                files += name + "=" + ReadBytes(name).value_or("(a folder)") + "\n";
        return files;
    }

    static std::string ModFolderOf(std::vector<ModFile> files)
    {
        std::sort(files.begin(), files.end(),
                  [](const ModFile& a, const ModFile& b) { return a.name < b.name; });
        std::string all;
        for (const auto& file : files)
            all += file.name + "=" + file.bytes + "\n";
        return all;
    }
};

// The second version: Palace.xbf and the sound Kestrane.wav changed,
// Harvester.xbf new, Barracks.xbf no longer part of the mod.
std::vector<ModFile> SecondVersion()
{
    std::vector<ModFile> files;
    for (ModFile file : ModFiles()) {
        if (file.name == "Barracks.xbf")
            continue;
        if (file.name == "Palace.xbf")
            file.bytes = "palace 1.1\r\n";
        if (file.name == "Kestrane.wav")
            file.bytes = "a new sound\r\n";
        files.push_back(file);
        if (file.name == "Palace.xbf")
            files.push_back({file.section, "Harvester.xbf", "harvester\r\n"});
    }
    return files;
}

TEST_F(ModFolderChangesTest, ANewVersionUnpackedOverAnActiveOneTakesItsPlace)
{
    const std::string gameBefore = ActivateFirstVersion();
    const std::vector<ModFile> second = SecondVersion();
    Unpack(second);
    // The game holds the first version's files: the mod is active.
    EXPECT_EQ(form_->StatusLabel.Caption(), "Active");

    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
    for (const auto& file : second)
        EXPECT_EQ(ReadBytes("game/" + file.section + file.name), file.bytes) << file.name;
    // The first version's file that the second one dropped went back.
    EXPECT_FALSE(IsFile("game/data/3ddata/buildings/Barracks.xbf"));
    EXPECT_EQ(ReadBytes("Barracks.xbf"), "barracks\r\n");

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
    std::vector<ModFile> kept = second;
    kept.push_back({"data/3ddata/buildings/", "Barracks.xbf", "barracks\r\n"});
    EXPECT_EQ(ModFolder(), ModFolderOf(kept));
    EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
}

TEST_F(ModFolderChangesTest, ANewVersionWhoseOldBackupStaysSaysWhichButtonFinishes)
{
    const std::string gameBefore = ActivateFirstVersion();
    const std::vector<ModFile> second = SecondVersion();
    Unpack(second);
    // The first version is taken out (a move back, or a try, for each of its
    // eight moved files, after the game folder answer is recorded); then its
    // backup folder cannot be taken out of use.
    fs::ArmFault(fs::FaultOp::Move, 9, fs::kErrorSharingViolation);
    Click(Command::Activate);
    ASSERT_TRUE(fs::FaultFired());
    fs::DisarmFaults();
    EXPECT_EQ(Messages(), Strings{"The backup folder \"" + gamePath_ +
                                  "data\\backup of sfx\" could not be removed yet. It holds only "
                                  "copies of the game's files: press Activate again to remove "
                                  "it."});
    EXPECT_EQ(ReadBytes("Barracks.xbf"), "barracks\r\n");

    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
}

TEST_F(ModFolderChangesTest, AModFolderUnpackedAfreshWhileActiveIsDeactivated)
{
    const std::string gameBefore = ActivateFirstVersion();
    Unpack(ModFiles());
    EXPECT_EQ(form_->StatusLabel.Caption(), "Active");

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
    EXPECT_EQ(ModFolder(), ModFolderOf(ModFiles()));

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kNotActiveText});
}

TEST_F(ModFolderChangesTest, ListedFilesEditedOutWhileActiveComeBackAllTheSame)
{
    const std::string gameBefore = ActivateFirstVersion();
    std::vector<ModFile> fewer;
    for (const auto& file : ModFiles())
        if (file.name != "Sand.tga" && file.name != "Help.uib" && file.name != "Kestrane.wav")
            fewer.push_back(file);
    WriteBytes("KSinfo.dat", InfoText("Active", gamePath_, fewer));
    StartProgram();

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
    EXPECT_EQ(ModFolder(), ModFolderOf(ModFiles()));
}

TEST_F(ModFolderChangesTest, AMissingListedFileLeavesTheGamesNamesakeAlone)
{
    LayOut();
    const std::string trike = "data/model/Trike.bin";
    EXPECT_EQ(fs::DeleteOneFile("Trike.bin"), fs::kErrorSuccess);
    WriteBytes("game/" + trike, "the game's own model\r\n");
    const std::string gameBefore = Snapshot("game");
    StartProgram();

    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kErrorsHeader + CouldNotMoveLine("Trike.bin")});
    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
    EXPECT_FALSE(IsFile("Trike.bin"));
}

TEST_F(ModFolderChangesTest, AnotherGameFolderOnLine2IsRefusedAndChangesNothing)
{
    ActivateFirstVersion();
    const std::string other = folder_.Path() + "other game\\";
    WriteBytes("other game/data/sfx/GeneralSFX.txt", "another install\r\n");
    WriteBytes("KSinfo.dat", InfoText("Active", other));
    const std::string before = Snapshot(".");
    StartProgram();

    Click(Command::Deactivate);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("\"" + other + "\" holds nothing of the mod's"), std::string::npos)
        << Messages()[0];
    EXPECT_NE(Messages()[0].find("Nothing was changed."), std::string::npos);
    EXPECT_EQ(Snapshot("."), before);
    EXPECT_EQ(form_->StatusLabel.Caption(), "Active");
}

TEST_F(ModFolderChangesTest, AListTheModNeverReplacedKeepsItsGameUpdate)
{
    const std::string gameBefore = ActivateFirstVersion();
    // A game update changes a list the mod leaves alone.
    const std::string patched = "atreides 1\r\natreides 2\r\natreides 3\r\n";
    WriteBytes("game/data/sfx/AtreidesSFX.txt", patched);

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
    EXPECT_EQ(ReadBytes("game/data/sfx/AtreidesSFX.txt"), patched);
    WriteBytes("game/data/sfx/AtreidesSFX.txt", GameSoundLists().at("AtreidesSFX.txt"));
    EXPECT_EQ(Snapshot("game"), gameBefore);
    EXPECT_EQ(ModFolder(), ModFolderOf(ModFiles()));
}

TEST_F(ModFolderChangesTest, AFileChangedInTheGameSinceStaysAndIsNamed)
{
    ActivateFirstVersion();
    const std::string changed = "game/data/3ddata/units/Trike.xbf";
    WriteBytes(changed, "a trike the player edited\r\n");

    Click(Command::Deactivate);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("Left in the game: \"" + gamePath_ +
                                 "data\\3ddata\\units\\Trike.xbf\": it was changed after the mod "
                                 "put it there"),
              std::string::npos)
        << Messages()[0];
    EXPECT_EQ(ReadBytes(changed), "a trike the player edited\r\n");
    EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
    EXPECT_FALSE(IsFolder(InGame(kBackupFolder)));
    for (const auto& file : ModFiles()) {
        if (file.name != "Trike.xbf") {
            EXPECT_EQ(ReadBytes(file.name), file.bytes) << file.name;
        }
    }
}

} // namespace
} // namespace ks::test
