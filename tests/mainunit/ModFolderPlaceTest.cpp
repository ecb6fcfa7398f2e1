// Where the mod folder is: inside a folder of the game's that the program
// writes into, both commands refuse before they change anything, and the
// window shows what KSinfo.dat says; the game folder itself and its "data"
// folder work as any other place.

#include "CommandLine.h"
#include "mainunit/ModFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace ks::test {
namespace {

namespace stdfs = std::filesystem;

// Each case lays out a game in "Emperor/" of a fresh folder of its own and
// the mod unpacked into `modFolder` there ("/"-separated), which becomes the
// working folder as the program's own folder does; `link`, if given, is a
// symbolic link to the mod folder that the program is started through.
class ModFolderPlaceTest : public ModFixture {
protected:
    // False when the link could not be made: Wine's CreateSymbolicLinkW
    // answers success and makes nothing (Windows makes it, given the right).
    bool LayOutIn(const std::string& modFolder, const std::string& link = "")
    {
        root_ = folder_.Path() + "case" + std::to_string(++cases_) + "/";
        gamePath_ = root_ + "Emperor\\";
        for (const auto& [name, bytes] : GameSoundFiles())
            WriteBytes(root_ + "Emperor/data/sfx/" + name, bytes);
        MakeFolder(root_ + modFolder);
        std::string reached = root_ + modFolder;
        if (!link.empty()) {
            MakeFolder(stdfs::path(root_ + link).parent_path().string());
            std::error_code error;
            stdfs::create_directory_symlink(reached, root_ + link, error);
            reached = root_ + link;
            if (error || !IsFolder(reached))
                return false;
        }
        stdfs::current_path(reached);
        for (const auto& file : ModFiles())
            WriteBytes(file.name, file.bytes);
        WriteBytes("KSinfo.dat", InfoText("Unactive", gamePath_));
        GamePath.clear();
        ErrorText.clear();
        ui::Dialogs().SetQuiet(false);
        return true;
    }

    int Run(const std::vector<std::string>& arguments)
    {
        dialogs_.Clear();
        return RunProgram(ParseCommandLine(arguments));
    }

    void CloseProgram()
    {
        MainForm = nullptr;
        form_.reset();
    }

    // Everything in the case's folder, the game and the mod alike.
    std::string Everything() const { return Snapshot(root_); }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    int cases_ = 0;
};

TEST_F(ModFolderPlaceTest, AModFolderInsideAFolderTheProgramWritesIntoIsRefused)
{
    const struct {
        const char* modFolder;
        const char* holder; // the game's folder named, relative to the game folder
        bool itself = false;
        const char* link = "";
    } cases[] = {
        {"Emperor/data/3ddata/buildings", "data\\3ddata\\buildings\\", true},
        {"Emperor/data/3ddata/buildings/Kestrane", "data\\3ddata\\buildings\\"},
        {"Emperor/data/3ddata/TEXTURES/Kestrane/v2", "data\\3ddata\\textures\\"},
        {"Emperor/data/3ddata/units", "data\\3ddata\\units\\", true},
        {"Emperor/data/model/Kestrane", "data\\model\\"},
        {"Emperor/data/sfx/Kestrane", "data\\sfx\\"},
        {"Emperor/data/strings", "data\\strings\\", true},
        {"Emperor/data/backup of sfx/Kestrane", "data\\backup of sfx"},
        {"Emperor/data/backup of sfx.tmp", "data\\backup of sfx.tmp", true},
        // A link elsewhere that leads into the game.
        {"Emperor/data/3ddata/buildings/Kestrane", "data\\3ddata\\buildings\\", false,
         "Mods/Kestrane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modFolder) + " " + c.link);
        if (!LayOutIn(c.modFolder, c.link))
            continue; // no link made here
        const std::string before = Everything();
        const std::string refusal =
            "The mod folder \"" + fs::WorkingFolder() +
            (c.itself ? "\" is one of the game's folders"
                      : "\" is inside the game's folder \"" + gamePath_ + c.holder + "\"") +
            ", where this program puts the mod's files. Nothing was "
            "changed.\n\rUnpack the mod's archive into a folder of its "
            "own (outside the game's data folders, for example \"" +
            gamePath_ +
            "Kestrane mod\\\") and start KSActivator.exe "
            "there.";

        // The mod's own files are not the game's copies of them.
        TMainForm& form = StartProgram();
        EXPECT_EQ(form.StatusLabel.Caption(), kUnactive);
        for (const Command command : {Command::Activate, Command::Deactivate}) {
            Click(command);
            EXPECT_EQ(Messages(), std::vector<std::string>{refusal});
            EXPECT_EQ(form.StatusLabel.Caption(), kUnactive);
            EXPECT_EQ(Everything(), before);
        }
        CloseProgram();
        for (const char* command : {"/activate", "/deactivate"}) {
            EXPECT_EQ(Run({command, "/quiet"}), kExitNotDone) << command;
            EXPECT_EQ(Everything(), before) << command;
        }
    }
}

// The mod unpacked into the game folder itself or its "data" folder: both
// commands work, and both folders come back byte for byte.
TEST_F(ModFolderPlaceTest, TheGameFolderAndItsDataFolderAreAPlaceLikeAnyOther)
{
    for (const char* modFolder : {"Emperor", "Emperor/data"}) {
        SCOPED_TRACE(modFolder);
        ASSERT_TRUE(LayOutIn(modFolder));
        const std::string before = Everything();
        StartProgram();
        Click(Command::Activate);
        EXPECT_EQ(Messages(), std::vector<std::string>{kActivatedMessage});
        EXPECT_NE(Everything(), before);
        Click(Command::Deactivate);
        EXPECT_EQ(Messages(), std::vector<std::string>{kDeactivatedMessage});
        EXPECT_EQ(Everything(), before);
        CloseProgram();
    }
}

// A file that two paths reach (a link a mod manager left, say) is one file:
// the game's name of it is never taken for a copy of the mod's, whose
// taking out would take the mod's only bytes.
TEST_F(ModFolderPlaceTest, AFileIsNeverItsOwnCopy)
{
    enum class Link { Symbolic, Hard };
    for (const Link link : {Link::Symbolic, Link::Hard}) {
        SCOPED_TRACE(link == Link::Symbolic ? "a symbolic link" : "a hard link");
        ASSERT_TRUE(LayOutIn("Kestrane"));
        const std::string inGame = Root() + "Emperor/data/3ddata/buildings/Palace.xbf";
        const std::string bytes = *ReadBytes("Palace.xbf");
        WriteBytes(inGame, bytes);
        stdfs::remove("Palace.xbf");
        std::error_code error;
        if (link == Link::Symbolic)
            stdfs::create_symlink(inGame, "Palace.xbf", error);
        else
            stdfs::create_hard_link(inGame, "Palace.xbf", error);
        // Wine's CreateSymbolicLinkW makes none (Windows does, given the
        // right); hard links are made everywhere.
        if (error || !IsFile("Palace.xbf"))
            continue;
        // The mod active, its backup folder deleted.
        WriteBytes("KSinfo.dat", InfoText("Active", gamePath_));

        StartProgram();
        for (const Command command :
             {Command::Deactivate, Command::Activate, Command::Deactivate}) {
            Click(command);
            EXPECT_EQ(ReadBytes("Palace.xbf"), bytes);
            EXPECT_EQ(ReadBytes(inGame), bytes);
        }
        CloseProgram();
    }
}

} // namespace
} // namespace ks::test
