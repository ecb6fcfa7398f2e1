// What each command checks before it changes anything: a file it cannot
// change or read, or a path too long for Windows, stops it with nothing
// changed, naming the file.

#include "MainUnit.h"
#include "fs/Faults.h"
#include "fs/FileSystem.h"
#include "mainunit/ModFixture.h"
#include "modinfo/ByteCopy.h"

#include <gtest/gtest.h>

namespace ks::test {
namespace {

using Strings = std::vector<std::string>;

class ChecksTest : public ModFixture {};

struct RefusalCase {
    const char* name;
    const char* file;  // made read-only or held open; "game\\..." in the game folder
    bool hold;         // held open (as the running game holds its files), or read-only
    bool activated;    // refused by Deactivate after an activation, or by Activate
    const char* first; // the first line of the error box
};

// What can be known before a command starts stops it with nothing changed,
// and the box says which file and what to do.
TEST_F(ChecksTest, ACommandThatCannotFinishChangesNothing)
{
    const std::string readOnly =
        "The file is read-only, or Windows does not let you change it: clear \"Read-only\" in its "
        "Properties, or start this program with \"Run as administrator\".";
    const std::string held =
        "The file is in use by another program: close the game, or the editor that holds it.";
    const RefusalCase cases[] = {
        {"read-only KSinfo.dat", "KSinfo.dat", false, false, "File access denied"},
        {"KSinfo.dat held open", "KSinfo.dat", true, false, "I/O error 32"},
        {"a sound list from a CD", "game\\data\\sfx\\GeneralSFX.txt", false, false,
         "File access denied"},
        {"a game sound file in use", "game\\data\\sfx\\Spice.wav", true, false, "I/O error 32"},
        {"the mod's sound copy in use", "game\\data\\sfx\\Kestrane.wav", true, true,
         "I/O error 32"},
        {"a moved file in use", "game\\data\\model\\Trike.bin", true, true, "I/O error 32"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder run;
        gamePath_ = run.Path() + "game\\";
        LayOut();
        TMainForm& form = StartProgram();
        if (c.activated)
            form.InstallButton.Click();
        const std::string file = c.file;
        const std::string path = file.rfind("game\\", 0) == 0 ? gamePath_ + file.substr(5) : file;
        // The box names the file with its full path.
        const std::string full = path == file ? run.Path() + file : path;
        const std::string shown = std::string(c.first) + ".\n\rFile: \"" + full + "\"\n\r" +
                                  (c.hold ? held : readOnly) + "\n\rNothing was changed: press " +
                                  (c.activated ? "Deactivate" : "Activate") +
                                  " again once that is done.";
        fs::File holder;
        if (c.hold)
            ASSERT_EQ(fs::File::OpenRead(path, holder), fs::kErrorSuccess);
        else
            ASSERT_EQ(fs::SetReadOnly(path, true), fs::kErrorSuccess);
        const std::string before = Snapshot(".");
        const std::string label = form.StatusLabel.Caption();

        dialogs_.Clear();
        if (c.activated)
            form.UninstallButton.Click();
        else
            form.InstallButton.Click();
        EXPECT_EQ(Messages(), Strings{shown});
        EXPECT_EQ(dialogs_.Shown().back().icon, ui::BoxIcon::Error);
        EXPECT_EQ(Snapshot("."), before);
        EXPECT_EQ(form.StatusLabel.Caption(), label);

        // Once the cause is gone, the same button does the work.
        holder = fs::File();
        EXPECT_EQ(fs::SetReadOnly(path, false), fs::kErrorSuccess);
        dialogs_.Clear();
        if (c.activated)
            form.UninstallButton.Click();
        else
            form.InstallButton.Click();
        EXPECT_EQ(Messages(), Strings{c.activated ? kDeactivatedMessage : kActivatedMessage});
    }
}

// KSinfo.dat gone while the mod is active: Deactivate says which file, and
// that nothing was changed.
TEST_F(ChecksTest, AMissingInfoFileStopsDeactivateWithNothingChanged)
{
    LayOut();
    TMainForm& form = StartProgram();
    Click(Command::Activate);
    ASSERT_EQ(fs::DeleteOneFile("KSinfo.dat"), fs::kErrorSuccess);
    const std::string before = Snapshot(".");

    Click(Command::Deactivate);
    EXPECT_EQ(Messages(), Strings{"File not found.\n\rFile: \"" + folder_.Path() +
                                  "KSinfo.dat\"\n\rNothing was changed: press Deactivate "
                                  "again once that is done."});
    EXPECT_EQ(Snapshot("."), before);
    EXPECT_EQ(form.LastResult(), CommandResult::Refused);
}

// "Invalid name" or "too long" from the system for a path any file could have
// is a failure, never a file that is not there: the check that a listed file
// can be moved refuses, and nothing is changed (passed over, the file would
// be left out of an activation reported as done).
TEST_F(ChecksTest, AnInvalidNameForAPathAnyFileCouldHaveIsNoMissingFile)
{
    const struct {
        fs::ErrorCode error;
        std::string path;
        bool notThere;
    } cases[] = {
        {fs::kErrorInvalidName, "Palace.xbf", false},
        {fs::kErrorInvalidName, folder_.Path() + "game\\data\\sfx\\GeneralSFX.txt", false},
        {fs::kErrorInvalidName, "Pal?ce.xbf", true},
        {fs::kErrorInvalidName, "C:\\x:y.xbf", true},
        {fs::kErrorFilenameTooLong, "Palace.xbf", false},
        {fs::kErrorFilenameTooLong, std::string(fs::kMaxPathUnits, 'p'), true},
        {fs::kErrorFilenameTooLong, "sub\\" + std::string(256, 'p'), true},
        {fs::kErrorInvalidName, "sub\\" + std::string(256, 'p') + "\\x", true},
        {fs::kErrorInvalidName, "sub\\" + std::string(255, 'p'), false},
        {fs::kErrorFileNotFound, "Palace.xbf", true},
        {fs::kErrorPathNotFound, "nowhere\\Palace.xbf", true},
        {fs::kErrorSharingViolation, "Palace.xbf", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 60));
        EXPECT_EQ(MeansNotThere(c.error, c.path), c.notThere) << c.error;
    }

    LayOut();
    TMainForm& form = StartProgram();
    const std::string before = Snapshot(".");
    for (int check = 1; check <= 3; ++check) {
        SCOPED_TRACE(check);
        fs::ArmFault(fs::FaultOp::Check, check, fs::kErrorInvalidName);
        form.InstallButton.Click();
        fs::DisarmFaults();
        EXPECT_EQ(form.LastResult(), CommandResult::Refused);
        EXPECT_EQ(Snapshot("."), before);
    }
}

// Windows' old limit of 260 characters is no limit of the program's: a game
// folder whose backup paths pass it activates and deactivates as any other.
TEST_F(ChecksTest, PathsLongerThanTheOldLimitActivateAndDeactivate)
{
    const std::string padding(232 - folder_.Path().size() - 1, 'g');
    gamePath_ = folder_.Path() + padding + "\\";
    const std::string info = "Unactive\r\n" + gamePath_ +
                             "\r\nLong\r\n<textures>\r\n<units>\r\n"
                             "<model>\r\n<sfx>\r\nGeneralSFX.txt\r\n"
                             "<strings>\r\n";
    WriteBytes("KSinfo.dat", info);
    WriteBytes("GeneralSFX.txt", "mod general\r\n");
    WriteBytes(padding + "/data/sfx/GeneralSFX.txt", "game general\r\n");
    for (const char* list : {"AtreidesSFX.txt", "HarkonnenSFX.txt", "ORDOSSFX.txt"})
        WriteBytes(padding + "/data/sfx/" + list, "game list\r\n");
    ASSERT_GE(fs::FullPathName(gamePath_ + "data\\backup of sfx\\GeneralSFX.txt").size(), 260u);
    const std::string before = Snapshot(".");
    TMainForm& form = StartProgram();

    form.InstallButton.Click();
    EXPECT_EQ(Messages(), Strings{kActivatedText});
    EXPECT_EQ(ReadBytes(padding + "/data/backup of sfx/GeneralSFX.txt"), "game general\r\n");
    dialogs_.Clear();
    form.UninstallButton.Click();
    EXPECT_EQ(Messages(), Strings{kDeactivatedText});
    EXPECT_EQ(Snapshot("."), before);
}

} // namespace
} // namespace ks::test
