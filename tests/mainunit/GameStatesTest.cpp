// What players leave behind between two clicks: a record damaged or made
// read-only, a backup an older version of the program made, the backup
// folder deleted, the game running with a list open, a listed folder or
// sub-folder; each command either finishes or changes nothing.

#include "mainunit/ModFixture.h"
#include "transfer/Record.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;
using Kind = ui::headless::ShownDialog::Kind;

// Spelt out: a backup an earlier version made has these names too.
const std::string kRecord = "game/data/backup of sfx/KSActivator.rec";

// What a backup tool keeps of a file besides its bytes.
struct Marks {
    fs::FileAttributes attributes;
    fs::FileStamp stamp;
    bool operator==(const Marks&) const = default;
};

Marks MarksOf(const std::string& path)
{
    Marks marks;
    EXPECT_EQ(fs::GetAttributes(path, marks.attributes), fs::kErrorSuccess) << path;
    EXPECT_EQ(fs::StampOf(path, marks.stamp), fs::kErrorSuccess) << path;
    return marks;
}

// Gives a file its attributes and a last-write time of its own (`days` back
// in 2020), so that a copy that does not keep them shows.
Marks Mark(const std::string& path, fs::FileAttributes attributes, int days)
{
    constexpr std::int64_t kDay = 864000000000;
    EXPECT_EQ(fs::SetLastWriteTime(path, 132223104000000000 - days * kDay), fs::kErrorSuccess);
    EXPECT_EQ(fs::SetAttributes(path, attributes), fs::kErrorSuccess);
    return MarksOf(path);
}

std::ostream& operator<<(std::ostream& out, const Marks& marks)
{
    return out << (marks.attributes.hidden ? "hidden " : "")
               << (marks.attributes.system ? "system " : "") << marks.stamp.size << " bytes at "
               << marks.stamp.lastWrite;
}

class GameStatesTest : public ModFixture {
protected:
    // The mod's archive unpacked again over the mod folder, KSinfo.dat as it
    // was left active.
    static void UnpackAgain()
    {
        for (const auto& file : ModFiles())
            WriteBytes(file.name, file.bytes);
    }
};

TEST_F(GameStatesTest, ADamagedRecordIsRefusedUntilThePlayerChooses)
{
    const std::string gameBefore = ActivateFirstVersion();
    const std::string record = *ReadBytes(kRecord);
    WriteBytes(kRecord, record.substr(0, record.size() * 2 / 3));

    // Activate too, once a new version of the mod is unpacked.
    for (const char* line1 : {"Active", "Unactive"}) {
        WriteBytes("KSinfo.dat", InfoFor(line1));
        const std::string before = Snapshot(".");
        StartProgram();
        Click(line1 == std::string("Active") ? Command::Deactivate : Command::Activate);
        ASSERT_EQ(dialogs_.Shown().size(), 1u);
        const auto& box = dialogs_.Shown()[0];
        EXPECT_EQ(box.icon, ui::BoxIcon::Error);
        EXPECT_NE(box.text.find("KSActivator.rec\""), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("Nothing was changed"), std::string::npos) << box.text;
        EXPECT_EQ(Snapshot("."), before);
        EXPECT_EQ(form_->StatusLabel.Caption(), "Active");
    }

    // Deleted as the box says: the files KSinfo.dat lists come back all
    // the same.
    WriteBytes("KSinfo.dat", InfoFor("Active"));
    ASSERT_EQ(fs::DeleteOneFile(gamePath_ + "data\\backup of sfx\\KSActivator.rec"),
              fs::kErrorSuccess);
    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
    ExpectFilesBack();
}

// Activate takes an earlier activation out before it puts the mod in: an
// error after the take-out changed the game, even where the step it stopped
// in had changed nothing yet, so the command stopped part-way (it is no
// refusal that may be offered again as administrator).
TEST_F(GameStatesTest, AnErrorAfterTheTakeOutStopsActivatePartWay)
{
    ActivateFirstVersion();
    WriteBytes("KSinfo.dat", InfoFor("Unactive"));
    UnpackAgain();
    // The first folder made after the take-out is the new backup's.
    fs::ArmFault(fs::FaultOp::CreateFolder, 1, fs::kErrorAccessDenied);
    Click(Command::Activate);
    fs::DisarmFaults();

    EXPECT_EQ(form_->LastResult(), CommandResult::StoppedPartWay);
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    const auto& box = dialogs_.Shown()[0];
    EXPECT_EQ(box.kind, Kind::Message);
    EXPECT_EQ(box.icon, ui::BoxIcon::Error);
    EXPECT_NE(box.text.find("The activation stopped part-way"), std::string::npos) << box.text;
    // The take-out put every file back: the window shows it.
    EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
    ExpectFilesBack();
}

TEST_F(GameStatesTest, AReadOnlyRecordLeavesNoTraceBehind)
{
    const std::string gameBefore = ActivateFirstVersion();
    ASSERT_EQ(fs::SetReadOnly(gamePath_ + "data\\backup of sfx\\KSActivator.rec", true),
              fs::kErrorSuccess);
    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
    Click(Command::Activate);
    EXPECT_EQ(Messages(), Strings{kActivatedMessage});
}

// Every version before the record left a backup folder without one. The
// archive unpacked again puts the mod's files back into the mod folder: a
// game file with the same bytes as the mod folder's is the mod's.
TEST_F(GameStatesTest, AnOlderVersionsActivationIsTakenOutAfterTheModIsUnpackedAgain)
{
    for (Command command : {Command::Activate, Command::Deactivate}) {
        SCOPED_TRACE(command == Command::Activate ? "Activate" : "Deactivate");
        const std::string gameBefore = ActivateFirstVersion();
        ASSERT_EQ(fs::DeleteOneFile(gamePath_ + "data\\backup of sfx\\KSActivator.rec"),
                  fs::kErrorSuccess);
        UnpackAgain();
        WriteBytes("KSinfo.dat", InfoFor(command == Command::Activate ? "Unactive" : "Active"));
        StartProgram();
        EXPECT_EQ(form_->StatusLabel.Caption(), "Active");

        Click(command);
        EXPECT_EQ(Messages(),
                  Strings{command == Command::Activate ? kActivatedMessage : kDeactivatedMessage});
        if (command == Command::Activate) {
            ExpectSuccessOnlyWhenDone();
            // With a record now: the next Deactivate is exact.
            Click(Command::Deactivate);
            EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
        }
        EXPECT_EQ(Snapshot("game"), gameBefore);
        ExpectFilesBack();
        std::filesystem::remove_all("game");
    }
}

// The game's files come back as a backup tool gives them back: a sound list
// the mod replaces, hidden, and sound files of the game's, hidden and
// system (one with the mod's very bytes), each with its last-write time; so do a list the mod
// leaves alone and the mod's own files, a hidden one among them. Activate again in between takes
// the mod out and puts it in afresh.
TEST_F(GameStatesTest, TheGameComesBackWithItsAttributesAndTimes)
{
    LayOut();
    const std::string sfx = "game\\data\\sfx\\";
    const std::map<std::string, Marks> game = {
        {sfx + "GeneralSFX.txt", Mark(sfx + "GeneralSFX.txt", {true, false}, 1)},
        {sfx + "Spice.wav", Mark(sfx + "Spice.wav", {true, true}, 2)},
        {sfx + "HarkonnenSFX.txt", Mark(sfx + "HarkonnenSFX.txt", {false, true}, 3)},
        // The mod's copy has its very bytes: only the backup has its marks.
        {sfx + "Worm.wav", Mark(sfx + "Worm.wav", {false, true}, 5)},
    };
    const Marks sand = Mark("Sand.tga", {true, false}, 4);
    const std::string gameBefore = Snapshot("game");
    StartProgram();

    for (const Command second : {Command::Deactivate, Command::Activate}) {
        SCOPED_TRACE(second == Command::Activate ? "activated twice" : "activated once");
        Click(Command::Activate);
        ASSERT_EQ(Messages(), Strings{kActivatedMessage});
        if (second == Command::Activate) {
            WriteBytes("KSinfo.dat", InfoFor("Unactive"));
            Click(Command::Activate);
            ASSERT_EQ(Messages(), Strings{kActivatedMessage});
        }
        // Saved as the game has them.
        EXPECT_EQ(MarksOf("game\\data\\backup of sfx\\GeneralSFX.txt"),
                  game.at(sfx + "GeneralSFX.txt"));
        EXPECT_EQ(MarksOf("game\\data\\backup of sfx\\Spice.wav"), game.at(sfx + "Spice.wav"));
        EXPECT_EQ(MarksOf("game\\data\\3ddata\\textures\\Sand.tga"), sand);

        Click(Command::Deactivate);
        ASSERT_EQ(Messages(), Strings{kDeactivatedMessage});
        EXPECT_EQ(Snapshot("game"), gameBefore);
        ExpectFilesBack();
        for (const auto& [path, marks] : game)
            EXPECT_EQ(MarksOf(path), marks) << path;
        EXPECT_EQ(MarksOf("Sand.tga"), sand);
    }
}

TEST_F(GameStatesTest, TheGameHoldingAListTheModNeverReplacesStopsNothing)
{
    const std::string gameBefore = ActivateFirstVersion();
    fs::File held;
    ASSERT_EQ(fs::File::OpenRead(gamePath_ + "data\\sfx\\AtreidesSFX.txt", held),
              fs::kErrorSuccess);
    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    held = fs::File();
    EXPECT_EQ(Snapshot("game"), gameBefore);
}

TEST_F(GameStatesTest, AListedFolderOrSubFolderIsReportedAndStaysInTheMod)
{
    LayOut();
    WriteBytes("Maps/kst_map.bld", "a map\r\n");
    std::vector<ModFile> files = ModFiles();
    files.insert(files.begin(), {"data/3ddata/buildings/", "Maps", ""});
    files.insert(files.begin(), {"data/3ddata/buildings/", "Maps\\kst_map.bld", ""});
    WriteBytes("KSinfo.dat", InfoText("Unactive", gamePath_, files));
    const std::string gameBefore = Snapshot("game");
    StartProgram();

    Click(Command::Activate);
    ASSERT_EQ(Messages().size(), 1u);
    const std::string report = Messages()[0];
    EXPECT_NE(report.find("Could not move: \"Maps\". It is a folder: only files can be listed!"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Could not move: \"Maps\\kst_map.bld\". There is no folder \"" +
                          gamePath_ + "data\\3ddata\\buildings\\Maps\\\" for it to go into"),
              std::string::npos)
        << report;
    EXPECT_EQ(ReadBytes("Maps/kst_map.bld"), "a map\r\n");

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{kDeactivatedMessage});
    EXPECT_EQ(Snapshot("game"), gameBefore);
    EXPECT_EQ(ReadBytes("Maps/kst_map.bld"), "a map\r\n");
}

// The backup folder deleted while the mod is active (it looks like
// clutter): what is provably the mod's goes, the player is asked about the
// listed files the mod folder lacks, and the lists that cannot come back
// are named.
TEST_F(GameStatesTest, ABackupFolderDeletedByThePlayerIsNoDeadEnd)
{
    for (const bool moveBack : {true, false}) {
        SCOPED_TRACE(moveBack ? "Yes" : "No");
        ActivateFirstVersion();
        std::filesystem::remove_all("game/data/backup of sfx");
        StartProgram();
        dialogs_.AnswerQuestion(moveBack);
        Click(Command::Deactivate);

        ASSERT_EQ(dialogs_.Shown().size(), 2u);
        const auto& question = dialogs_.Shown()[0];
        EXPECT_EQ(question.kind, Kind::Question);
        EXPECT_NE(question.text.find("data\\backup of sfx\", which the activation made, is gone"),
                  std::string::npos)
            << question.text;
        EXPECT_NE(question.text.find(gamePath_ + "data\\3ddata\\buildings\\Palace.xbf"),
                  std::string::npos);
        const std::string report = dialogs_.Shown()[1].text;
        EXPECT_NE(report.find("could not be put back:\n\r" + gamePath_ + "data\\sfx\\Kestrane.wav"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("keeps the mod's versions, which it needs to run.\n\r" + gamePath_ +
                              "data\\sfx\\GeneralSFX.txt"),
                  std::string::npos)
            << report;
        EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));
        EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
        // The mod's sound copies are out but for the list the game needs;
        // the game's other files stay.
        EXPECT_FALSE(IsFile("game/data/sfx/Kestrane.wav"));
        EXPECT_EQ(ReadBytes("game/data/sfx/GeneralSFX.txt"), ReadBytes("GeneralSFX.txt"));
        EXPECT_EQ(ReadBytes("game/data/sfx/AtreidesSFX.txt"),
                  GameSoundLists().at("AtreidesSFX.txt"));
        for (const auto& file : ModFiles()) {
            if (file.section == "data/sfx/")
                continue;
            EXPECT_EQ(ReadBytes(file.name).has_value(), moveBack) << file.name;
            EXPECT_EQ(IsFile("game/" + file.section + file.name), !moveBack) << file.name;
        }
        std::filesystem::remove_all("game");
    }
}

// A building an earlier activation left in the game (its backup folder since
// deleted), which this activation's record lacks and the mod folder has again
// byte for byte: Deactivate asks whether it goes. Only it goes: the game's
// own sound file with the mod's bytes stays. Kept (No, as the command line
// answers), it keeps the backup folder, so the mod shows as active and the
// command ends as one that left files; whatever the player clicks next, the
// next Deactivate asks again, the game's sound files are never touched, and
// a list a game update changed in between stays as the update made it.
TEST_F(GameStatesTest, AFileAnEarlierActivationLeftGoesIfThePlayerSays)
{
    const auto question = [&] {
        return "may have left them.\n\r" + gamePath_ +
               "data\\3ddata\\buildings\\Barracks.xbf\n\rTake them out";
    };
    for (const auto& clicks : std::vector<std::vector<Command>>{
             {}, {Command::Deactivate}, {Command::Activate, Command::Deactivate}}) {
        SCOPED_TRACE(clicks.empty() ? "Yes" : "No, then " + std::to_string(clicks.size()));
        LayOut();
        WriteBytes("game/data/3ddata/buildings/Refinery.xbf", "the game's own\r\n");
        const std::string gameBefore = Snapshot("game");
        const std::string modBefore = Snapshot(".");
        const std::string left = "game/data/3ddata/buildings/Barracks.xbf";
        std::filesystem::rename("Barracks.xbf", left);
        StartProgram();
        Click(Command::Activate);
        EXPECT_EQ(form_->LastResult(), CommandResult::DoneWithFilesNotMoved);
        WriteBytes("Barracks.xbf", *ReadBytes(left));

        dialogs_.AnswerQuestion(clicks.empty());
        Click(Command::Deactivate);
        ASSERT_EQ(dialogs_.Shown().size(), 2u);
        EXPECT_EQ(dialogs_.Shown()[0].kind, Kind::Question);
        EXPECT_NE(dialogs_.Shown()[0].text.find(question()), std::string::npos)
            << dialogs_.Shown()[0].text;
        const std::string report = dialogs_.Shown()[1].text;
        EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));
        if (clicks.empty()) {
            EXPECT_EQ(form_->LastResult(), CommandResult::Done);
            EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
            EXPECT_EQ(report, kDeactivatedMessage);
        } else {
            EXPECT_EQ(form_->LastResult(), CommandResult::DoneWithFilesNotMoved);
            EXPECT_EQ(form_->StatusLabel.Caption(), "Active");
            EXPECT_NE(report.find("These files stay in the game:\n\r" + gamePath_ +
                                  "data\\3ddata\\buildings\\Barracks.xbf\n\rThe backup folder"),
                      std::string::npos)
                << report;
            EXPECT_EQ(ReadBytes(left), ReadBytes("Barracks.xbf"));
            // A game update meanwhile changes a list the backup had saved.
            const std::string list = "game/data/sfx/GeneralSFX.txt";
            const std::string listBefore = *ReadBytes(list);
            WriteBytes(list, "general, updated\r\n");
            StartProgram();
            EXPECT_EQ(form_->StatusLabel.Caption(), "Active");
            for (const Command command : clicks) {
                if (command == Command::Deactivate)
                    dialogs_.AnswerQuestion(true);
                Click(command);
                EXPECT_EQ(ReadBytes("game/data/sfx/Worm.wav"), GameSoundFiles().at("Worm.wav"));
            }
            EXPECT_NE(dialogs_.Shown()[0].text.find(question()), std::string::npos)
                << dialogs_.Shown()[0].text;
            EXPECT_EQ(form_->LastResult(), CommandResult::Done);
            EXPECT_EQ(form_->StatusLabel.Caption(), "Unactive");
            EXPECT_EQ(ReadBytes(list), "general, updated\r\n");
            WriteBytes(list, listBefore);
        }
        // Sound files and lists included.
        EXPECT_EQ(Snapshot("game"), gameBefore);
        EXPECT_EQ(Snapshot("."), modBefore);
        std::filesystem::remove_all("game");
    }
}

} // namespace
} // namespace ks::test
