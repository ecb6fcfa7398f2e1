#include "transfer/Transfer.h"

#include "fs/FileSystem.h"
#include "modinfo/ModInfo.h"
#include "support/SystemWords.h"
#include "transfer/DataFolders.h"
#include "transfer/Entries.h"
#include "transfer/GameFolderTest.h"
#include "transfer/SavedGameFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ks::test {
namespace {

const std::string kCtrlZ(1, '\x1a');
// The three lines every transfer passes over.
const std::string kHeader = "Unactive\r\nC:\\Games\\Other\\\r\nA test mod\r\n";

class TransferTest : public GameFolderTest {
protected:
    // "KSinfo.dat" whose section `section` (0 for the first) holds `text`
    // and runs on from there: the header and the markers of the sections
    // before it come first.
    static std::string WithSectionAt(std::size_t section, const std::string& text)
    {
        std::string info = kHeader;
        for (std::size_t before = 0; before < section; ++before)
            info += std::string(kSectionMarkers[before]) + "\r\n";
        return info + text;
    }

    // Reads "KSinfo.dat" and stands InfoFile at the first line of
    // `section`, as the walk before it would leave it.
    void StandAtSection(std::size_t section)
    {
        InfoFile = InfoCursor(ReadInfo());
        std::string marker;
        for (std::size_t before = 0; before < section; ++before)
            InfoFile.ReadLine(marker);
    }

    void OpenSection(std::size_t section, const std::string& text)
    {
        WriteBytes("KSinfo.dat", WithSectionAt(section, text));
        StandAtSection(section);
    }

    // The line after the walk, or nothing when it stopped at the end.
    static std::optional<std::string> NextLine()
    {
        if (InfoFile.Eof())
            return std::nullopt;
        std::string line;
        InfoFile.ReadLine(line);
        return line;
    }

    static std::string Entries(const std::vector<std::string>& entries)
    {
        std::string text;
        for (const auto& entry : entries)
            text += ErrorEntry(entry);
        return text;
    }
};

struct WalkCase {
    const char* name;
    std::string section;
    std::vector<std::string> moved;    // mod files that must reach the game folder
    std::vector<std::string> stay;     // mod files that must stay where they are
    std::vector<std::string> failures; // entries reported, in order
    std::optional<std::string> next;   // the first line after the walk
};

TEST_F(TransferTest, SectionWalkStopsAtItsOwnMarkerOnly)
{
    const WalkCase cases[] = {
        {"exact marker", "a.x\r\nb.x\r\n<sfx>\r\nc.x\r\n", {"a.x", "b.x"}, {"c.x"}, {}, "c.x"},
        {"near-markers are entries",
         "<sfx> \r\n <sfx>\r\n<SFX>\r\n<units>\r\n<sfx>\r\nc.x\r\n",
         {},
         {"c.x"},
         {"<sfx> ", " <sfx>", "<SFX>", "<units>"},
         "c.x"},
        {"empty section", "<sfx>\r\nc.x\r\n", {}, {"c.x"}, {}, "c.x"},
        {"LF line breaks", "a.x\nb.x\n<sfx>\nc.x", {"a.x", "b.x"}, {"c.x"}, {}, "c.x"},
        {"missing marker", "a.x\r\nb.x", {"a.x", "b.x"}, {}, {}, std::nullopt},
        {"listed twice", "a.x\r\na.x\r\n<sfx>\r\n", {"a.x"}, {}, {"a.x"}, std::nullopt},
        {"empty line", "a.x\r\n\r\n<sfx>\r\n", {"a.x"}, {}, {""}, std::nullopt},
        {"missing file", "gone.x\r\n<sfx>\r\n", {}, {}, {"gone.x"}, std::nullopt},
        {"Ctrl-Z ends the file",
         "a.x\r\n" + kCtrlZ + "<sfx>\r\nb.x\r\n",
         {"a.x"},
         {"b.x"},
         {},
         std::nullopt},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        ErrorText = "earlier\n\r";
        GamePath = folder.Path() + "game\\";
        MakeFolder("game/data/model");
        for (const auto& files : {c.moved, c.stay})
            for (const auto& file : files)
                WriteBytes(file, file);
        OpenSection(3, c.section);

        MoveSectionFiles("", GamePath + kModelFolder, kSoundMarker, outcome_);

        for (const auto& file : c.moved) {
            EXPECT_FALSE(IsFile(file)) << file;
            EXPECT_EQ(ReadBytes("game/data/model/" + file), file);
        }
        for (const auto& file : c.stay) {
            EXPECT_TRUE(IsFile(file)) << file;
            EXPECT_FALSE(IsFile("game/data/model/" + file)) << file;
        }
        EXPECT_EQ(ErrorText, "earlier\n\r" + Entries(c.failures));
        const std::string lastLine = CurrentLine;
        EXPECT_EQ(NextLine(), c.next);
        if (!c.next) {
            // Every later walk finds the end at once and reads nothing.
            MoveSectionFiles("", GamePath + kModelFolder, kSoundMarker, outcome_);
            CopySoundFiles();
            EXPECT_EQ(CurrentLine, lastLine);
            EXPECT_EQ(ErrorText, "earlier\n\r" + Entries(c.failures));
        }
        InfoFile.Close();
    }
}

TEST_F(TransferTest, MoveOntoAnExistingFileFailsAndKeepsBoth)
{
    WriteBytes("a.x", "mod");
    WriteBytes("game/data/model/A.X", "game");
    OpenSection(3, "a.x\r\n<sfx>\r\n");

    MoveSectionFiles("", GamePath + kModelFolder, kSoundMarker, outcome_);

    // The file is there: it is not said to be missing.
    EXPECT_EQ(ErrorText,
              "Could not move: \"a.x\". A file of that name is already where it goes!\n\r");
    EXPECT_EQ(ReadBytes("a.x"), "mod");
    EXPECT_EQ(ReadBytes("game/data/model/A.X"), "game");
}

// A move or a removal that fails for a cause without a text of ours is
// reported with Windows' own words for it, as FormatMessageW gives them; with
// none (the POSIX twin, Wine for 362) the line is as before.
TEST_F(TransferTest, ReportLinesGiveWindowsOwnWordsForACodeWithoutOurs)
{
    for (const fs::ErrorCode code :
         {fs::ErrorCode{1921}, fs::ErrorCode{362}, fs::kErrorIoDevice, fs::kErrorFileNotOpen}) {
        SCOPED_TRACE(code);
        const std::string number = "I/O error " + std::to_string(code);
        const std::string words = code == fs::kErrorFileNotOpen ? "" : SystemWords(code);
        ErrorText.clear();
        WriteBytes("a.x", "mod");
        OpenSection(3, "a.x\r\n<sfx>\r\n");
        fs::ArmFault(fs::FaultOp::Move, 1, code);
        MoveSectionFiles("", GamePath + kModelFolder, kSoundMarker, outcome_);
        ASSERT_TRUE(fs::FaultFired());
        fs::DisarmFaults();
        InfoFile.Close();
        EXPECT_EQ(ErrorText,
                  "Could not move: \"a.x\". " + WithWords(number + "!", " ", words) + "\n\r");

        ErrorText.clear();
        StillInGame("Trike.bin", "removed", code, outcome_);
        EXPECT_EQ(ErrorText, "Left in the game: \"Trike.bin\": it could not be removed (" + number +
                                 "). " + words + "\n\r");
    }
#ifdef _WIN32
    EXPECT_NE(SystemWords(1921), "") << "a code with a description is compared";
#endif
}

struct StringsCase {
    const char* name;
    std::string section;
    std::vector<std::string> moved;
    std::vector<std::string> stay;
    std::vector<std::string> failures;
};

TEST_F(TransferTest, StringsSectionRunsToTheEndOfTheFile)
{
    const StringsCase cases[] = {
        {"trailing line break", "s1\r\ns2\r\n", {"s1", "s2"}, {}, {}},
        {"no trailing line break", "s1\r\ns2", {"s1", "s2"}, {}, {}},
        {"trailing empty line", "s1\r\n\r\n", {"s1"}, {}, {""}},
        {"markers are entries", "<strings>\r\n", {}, {}, {"<strings>"}},
        {"Ctrl-Z ends the file", "s1\r\n" + kCtrlZ + "s2\r\n", {"s1"}, {"s2"}, {}},
        {"empty section", "", {}, {}, {}},
    };
    for (const StringsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        ErrorText.clear();
        GamePath = folder.Path() + "game\\";
        for (const auto& files : {c.moved, c.stay})
            for (const auto& file : files)
                WriteBytes(file, file);
        OpenSection(5, c.section);

        // The strings folder is made by the walk itself.
        MoveStringFiles("", GamePath + kStringsFolder, outcome_);

        for (const auto& file : c.moved)
            EXPECT_EQ(ReadBytes("game/data/strings/" + file), file);
        for (const auto& file : c.stay)
            EXPECT_TRUE(IsFile(file)) << file;
        EXPECT_EQ(ErrorText, Entries(c.failures));
        EXPECT_TRUE(InfoFile.Eof());
        InfoFile.Close();
    }
}

TEST_F(TransferTest, TakingStringsBackOutStillMakesTheStringsFolder)
{
    OpenSection(5, "s1\r\n");

    MoveStringFiles(GamePath + kStringsFolder, "", outcome_);

    EXPECT_TRUE(IsFolder("game/data/strings"));
    EXPECT_EQ(ErrorText, ErrorEntry("s1"));
}

TEST_F(TransferTest, SoundSectionIsCopiedThenDeletedUpToTheStringsMarker)
{
    MakeGameSoundFolder();
    MakeFolder("game/data/sfx/sub");
    WriteBytes("snd.txt", "mod sound\r\n");
    WriteBytes("sub/deep.txt", "deep\r\n");
    WriteBytes("game/data/sfx/game.txt", "game\r\n");
    const std::string section =
        "snd.txt\r\n\r\n<STRINGS>\r\nmissing.txt\r\nsub\\deep.txt\r\n<strings>\r\nnext\r\n";

    OpenSection(4, section);
    CopySoundFiles();
    EXPECT_EQ(NextLine(), "next");
    // Copied, not moved: the mod keeps its files.
    EXPECT_EQ(ReadBytes("snd.txt"), "mod sound\r\n");
    EXPECT_EQ(ReadBytes("game/data/sfx/snd.txt"), "mod sound\r\n");
    EXPECT_EQ(ReadBytes("game/data/sfx/sub/deep.txt"), "deep\r\n");
    EXPECT_EQ(ListFolder("game/data/sfx"), "game.txt snd.txt sub");

    // Without the backup folder there is no telling the mod's copies from the
    // game's own files: they stay, and the report says so.
    InfoFile.Close();
    OpenSection(4, section);
    DeleteSoundFiles(outcome_);
    EXPECT_EQ(NextLine(), "next");
    EXPECT_EQ(ListFolder("game/data/sfx"), "game.txt snd.txt sub");
    EXPECT_NE(
        ErrorText.find("Left in the game: \"" + GamePath + "data\\sfx\\snd.txt\": the backup"),
        std::string::npos)
        << ErrorText;

    // With it, the mod's copies go; a copy that was changed since stays.
    ErrorText.clear();
    MakeFolder("game/data/backup of sfx");
    WriteBytes("game/data/sfx/sub/deep.txt", "changed\r\n");
    InfoFile.Close();
    OpenSection(4, section);
    DeleteSoundFiles(outcome_);
    EXPECT_EQ(NextLine(), "next");
    EXPECT_EQ(ListFolder("game/data/sfx"), "game.txt sub");
    EXPECT_EQ(ListFolder("game/data/sfx/sub"), "deep.txt");
    EXPECT_TRUE(IsFile("snd.txt"));
    EXPECT_EQ(ErrorText, "");
    EXPECT_EQ(outcome_.filesStillToUndo, 0);
}

TEST_F(TransferTest, UnsafeEntriesAreRefusedInEverySection)
{
    // Joined on as they stand, each of these would reach an existing file.
    MakeFolder("sub");
    MakeFolder("game/data/model/sub");
    MakeFolder("game/data/sfx/sub");
    MakeFolder("game/data/strings/sub");
    WriteBytes("m.txt", "m\r\n");
    WriteBytes("s.txt", "s\r\n");
    WriteBytes("n.txt", "n\r\n");
    WriteBytes("game/data/victim.txt", "v\r\n");
    WriteBytes("KSinfo.dat",
               WithSectionAt(3, "sub\\..\\m.txt\r\n<sfx>\r\nsub/../s.txt\r\n<strings>\r\n"
                                "..\\victim.txt\r\n<strings>\r\nsub\\..\\n.txt\r\n"));
    const std::string before = Snapshot(".");

    StandAtSection(3);
    MoveSectionFiles("", GamePath + kModelFolder, kSoundMarker, outcome_);
    CopySoundFiles();
    DeleteSoundFiles(outcome_);
    MoveStringFiles("", GamePath + kStringsFolder, outcome_);
    InfoFile.Close();

    EXPECT_EQ(Snapshot("."), before);
    EXPECT_EQ(ErrorText,
              Entries({"sub\\..\\m.txt", "sub/../s.txt", "..\\victim.txt", "sub\\..\\n.txt"}));
}

TEST_F(TransferTest, ActivationMakesTheGameFoldersWhereverGamePathPoints)
{
    WriteBytes("KSinfo.dat", kHeader);
    const char* made[] = {"3ddata/buildings", "3ddata/textures", "3ddata/units", "model",
                          "strings"};

    // A game folder that does not exist is made with them.
    MoveModFilesIn(ReadInfo(), outcome_, NewCommand());
    for (const char* folder : made)
        EXPECT_TRUE(IsFolder(std::string("game/data/") + folder)) << folder;
    EXPECT_FALSE(IsFolder("game/data/sfx"));

    // Without its final backslash the folders land beside the game folder.
    GamePath = folder_.Path() + "game";
    MoveModFilesIn(ReadInfo(), outcome_, NewCommand());
    for (const char* folder : made)
        EXPECT_TRUE(IsFolder(std::string("gamedata/") + folder)) << folder;

    // An empty game folder makes them relative to the mod folder, when it holds "data".
    GamePath.clear();
    MakeFolder("data");
    MoveModFilesIn(ReadInfo(), outcome_, NewCommand());
    for (const char* folder : made)
        EXPECT_TRUE(IsFolder(std::string("data/") + folder)) << folder;
    EXPECT_FALSE(InfoFile.IsOpen());
}

struct RemovalCase {
    const char* name;
    const char* otherFile; // a file that is none of the mod's, or nullptr
    int failingRemoval;    // the removal made to fail, 0 for none
    const char* survivors; // what "game/data" holds afterwards
    const char* in3ddata;  // what "game/data/3ddata" holds, when it survives
};

TEST_F(TransferTest, DeactivationRemovesTheEmptyGameFoldersInOrder)
{
    const RemovalCase cases[] = {
        {"all empty", nullptr, 0, "sfx", ""},
        {"file in units", "game/data/3ddata/units/keep", 0, "3ddata sfx", "units"},
        {"file in 3ddata", "game/data/3ddata/keep", 0, "3ddata sfx", "keep"},
        {"file in strings", "game/data/strings/keep", 0, "sfx strings", ""},
        // Failing one removal shows which folder each step removes.
        {"1st fails", nullptr, 1, "3ddata sfx", "buildings"},
        {"2nd fails", nullptr, 2, "3ddata sfx", "textures"},
        {"3rd fails", nullptr, 3, "3ddata sfx", "units"},
        {"4th fails", nullptr, 4, "3ddata sfx", ""},
        {"5th fails", nullptr, 5, "model sfx", ""},
        {"6th fails", nullptr, 6, "sfx strings", ""},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        GamePath = folder.Path() + "game\\";
        WriteBytes("KSinfo.dat", kHeader);
        MakeGameSoundFolder();
        CreateGameFolders();
        // Deactivation makes the strings folder again before the removals.
        EXPECT_EQ(fs::RemoveFolder(GamePath + kStringsFolder), fs::kErrorSuccess);
        if (c.otherFile)
            WriteBytes(c.otherFile, "x");
        if (c.failingRemoval)
            fs::ArmFault(fs::FaultOp::RemoveFolder, c.failingRemoval, fs::kErrorAccessDenied);

        MoveModFilesOut(ReadInfo(), outcome_);

        fs::DisarmFaults();
        EXPECT_EQ(ListFolder("game/data"), c.survivors);
        if (IsFolder("game/data/3ddata")) {
            EXPECT_EQ(ListFolder("game/data/3ddata"), c.in3ddata);
        }
        EXPECT_EQ(ErrorText, "");
    }
}

TEST_F(TransferTest, ErrorsEndTheTransferAndReleaseTheInfoFile)
{
    WriteBytes("b.x", "b");
    WriteBytes("snd.txt", "snd\r\n");
    WriteBytes("s.x", "s");
    WriteBytes("KSinfo.dat", kHeader + "b.x\r\n<textures>\r\n<units>\r\n<model>\r\n<sfx>\r\n"
                                       "snd.txt\r\n<strings>\r\ns.x\r\n");

    // No game sound folder: the sound copy fails, after the first sections moved.
    EXPECT_EQ(IoErrorOf([this] { MoveModFilesIn(ReadInfo(), outcome_, NewCommand()); }),
              "Invalid filename");
    EXPECT_EQ(ReadBytes("game/data/3ddata/buildings/b.x"), "b");
    EXPECT_TRUE(IsFile("s.x"));
    EXPECT_FALSE(InfoFile.IsOpen());
    // The same command goes on to rewrite the file.
    SetInfoValue(kStatusKey, kActive);
    EXPECT_TRUE(ReadIsModActive());

    // An empty game folder and no "data" in the mod folder: nothing is moved.
    GamePath.clear();
    EXPECT_EQ(IoErrorOf([this] { MoveModFilesIn(ReadInfo(), outcome_, NewCommand()); }),
              "Unable to create directory");
    EXPECT_TRUE(IsFile("s.x"));
    EXPECT_FALSE(InfoFile.IsOpen());
    EXPECT_EQ(IoErrorOf([this] { MoveModFilesOut(ReadInfo(), outcome_); }),
              "Unable to create directory");
    EXPECT_FALSE(InfoFile.IsOpen());
    EXPECT_EQ(fs::DeleteOneFile("KSinfo.dat"), fs::kErrorSuccess);

    // Without the file there is nothing to walk, and nothing at all happens.
    GamePath = folder_.Path() + "other\\";
    EXPECT_EQ(IoErrorOf([this] { MoveModFilesIn(ReadInfo(), outcome_, NewCommand()); }),
              "File not found");
    EXPECT_FALSE(IsFolder("other"));
}

// A generated mod with files in every section, a sound file that replaces one
// of the game's sound lists, and an entry in a sub-folder that exists on both
// sides.
TEST_F(TransferTest, ActivationThenDeactivationRestoresBothFolders)
{
    const std::vector<std::vector<std::string>> sections = {
        {"b1.xbf", "b2.xbf", "b3.xbf"}, {"t1.tga", "t2.tga"},           {"u1.xbf", "u2.xbf"},
        {"m1.mdl", "lang\\m2.mdl"},     {"AtreidesSFX.txt", "new.wav"}, {"s1.str", "s2.str"},
    };
    const char* markers[] = {"<textures>", "<units>", "<model>", "<sfx>", "<strings>"};
    std::string info = kHeader;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        for (const auto& entry : sections[i]) {
            info += entry + "\r\n";
            std::string file = entry;
            std::replace(file.begin(), file.end(), '\\', '/');
            WriteBytes(file, "mod " + file + "\r\nline 2\r\n");
        }
        if (i < std::size(markers))
            info += std::string(markers[i]) + "\r\n";
    }
    WriteBytes("KSinfo.dat", info);
    for (const char* list :
         {"AtreidesSFX.txt", "GeneralSFX.txt", "HarkonnenSFX.txt", "ORDOSSFX.txt", "game.wav"})
        WriteBytes(std::string("game/data/sfx/") + list, std::string("game ") + list + "\r\n");
    // The game's own sound file of a name the mod replaces: not text, and
    // saved byte for byte.
    const std::string gameWave("RIFF\0\r\x1a\n\rwave", 14);
    WriteBytes("game/data/sfx/new.wav", gameWave);
    MakeFolder("game/data/model/lang");
    WriteBytes("game/data/other.dat", "other");
    const std::string before = Snapshot(".");

    BackupSoundLists(Listed(), NewCommand());
    MoveModFilesIn(ReadInfo(), outcome_, listings_);

    EXPECT_EQ(ErrorText, "");
    EXPECT_EQ(ReadBytes("game/data/model/lang/m2.mdl"), "mod lang/m2.mdl\r\nline 2\r\n");
    EXPECT_EQ(ReadBytes("game/data/strings/s2.str"), "mod s2.str\r\nline 2\r\n");
    EXPECT_EQ(ReadBytes("game/data/sfx/AtreidesSFX.txt"), "mod AtreidesSFX.txt\r\nline 2\r\n");
    EXPECT_FALSE(IsFile("b1.xbf"));
    EXPECT_EQ(ReadBytes("game/data/sfx/new.wav"), "mod new.wav\r\nline 2\r\n");
    EXPECT_EQ(
        ListFolder("game/data/backup of sfx"),
        "AtreidesSFX.txt GeneralSFX.txt HarkonnenSFX.txt KSActivator.rec OrdosSFX.txt new.wav");
    EXPECT_EQ(ReadBytes("game/data/backup of sfx/new.wav"), gameWave);

    MoveModFilesOut(ReadInfo(), outcome_);
    RestoreSoundLists(ReadRecord(), outcome_);
    RemoveSoundBackup();

    EXPECT_EQ(ErrorText, "");
    EXPECT_EQ(Snapshot("."), before);
}

} // namespace
} // namespace ks::test
