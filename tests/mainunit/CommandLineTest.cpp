// The command line: how it is split into arguments, what it asks for, the
// exit code of each way a command ends, with and without boxes; and the offer
// to start again as administrator when Windows refuses a change for want of
// rights.

#include "CommandLine.h"

#include "fs/FileSystem.h"
#include "fs/Unicode.h"
#include "mainunit/ModFixture.h"
#include "modinfo/GameFolder.h"

#include <gtest/gtest.h>

namespace ks::test {
namespace {

using Kind = CommandLine::Kind;
using Strings = std::vector<std::string>;

// ASCII text as the UTF-16 of a command line.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The command line as Windows hands it over. A game folder ends with "\", as
// the game folder question asks for, and the C run-time's rules would take
// its "\"" for a quote, swallowing the switches after it.
TEST(CommandLineSplitTest, AQuoteOnlyGroupsAndABackslashIsItself)
{
    struct Case {
        const char* commandLine;
        Strings arguments;
    };
    const Case cases[] = {
        {R"(KSActivator.exe /gamefolder "C:\Games\Emperor\" /quiet)",
         {"/gamefolder", R"(C:\Games\Emperor\)", "/quiet"}},
        {R"(KSActivator.exe /gamefolder "C:\Games\Emperor\" /activate /quiet)",
         {"/gamefolder", R"(C:\Games\Emperor\)", "/activate", "/quiet"}},
        {R"(KSActivator.exe /gamefolder "D:\My Games\Emperor" /deactivate)",
         {"/gamefolder", R"(D:\My Games\Emperor)", "/deactivate"}},
        {R"(KSActivator.exe /gamefolder ..\Emperor\ /quiet)",
         {"/gamefolder", R"(..\Emperor\)", "/quiet"}},
        {R"(KSActivator.exe /gamefolder "\\server\Games\Emperor\\" /quiet)",
         {"/gamefolder", R"(\\server\Games\Emperor\\)", "/quiet"}},
        // The program's name: in quotes, with blanks, or up to the first
        // blank; never an argument.
        {R"("C:\Mod Folder\KSActivator.exe" /activate /quiet)", {"/activate", "/quiet"}},
        {R"("C:\Mod Folder\KSActivator.exe")", {}},
        {R"("C:\Mod Folder\KSActivator.exe /activate)", {}},
        {R"(C:\Mods\KSActivator.exe /?)", {"/?"}},
        {"KSActivator.exe", {}},
        {"", {}},
        // Tabs and runs of blanks between the arguments, and blanks at the end.
        {"KSActivator.exe\t/gamefolder\t\"C:\\Games\\Emperor\\\"\t/activate   /quiet \t",
         {"/gamefolder", R"(C:\Games\Emperor\)", "/activate", "/quiet"}},
        {"KSActivator.exe /gamefolder \"C:\\My\tGames\\\" /quiet",
         {"/gamefolder", "C:\\My\tGames\\", "/quiet"}},
        // A quoted part joins the text around it; "" alone is an empty
        // argument; a quote never closed runs to the end.
        {R"(KSActivator.exe /gamefolder C:\"Program Files"\Emperor\ /activate)",
         {"/gamefolder", R"(C:\Program Files\Emperor\)", "/activate"}},
        {R"(KSActivator.exe /gamefolder="C:\x y\" /quiet)", {R"(/gamefolder=C:\x y\)", "/quiet"}},
        {R"(KSActivator.exe /gamefolder "" /quiet)", {"/gamefolder", "", "/quiet"}},
        {R"(KSActivator.exe /gamefolder "C:\Games\Emperor /quiet)",
         {"/gamefolder", R"(C:\Games\Emperor /quiet)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(ProgramArguments(Wide(c.commandLine)), c.arguments);
    }
}

// A character of any script is split as any other and kept: the arguments are
// the program's UTF-8. Only an unpaired surrogate, which no name holds,
// becomes the stand-in that names no folder.
TEST(CommandLineSplitTest, ACharacterOfAnyScriptStaysInItsArgument)
{
    const std::u16string commandLine =
        u"KSActivator.exe /gamefolder \"D:\\Игры\\Emperor 😀\\\" /quiet";
    EXPECT_EQ(SplitCommandLine(commandLine),
              (std::vector<std::u16string>{u"/gamefolder", u"D:\\Игры\\Emperor 😀\\", u"/quiet"}));
    EXPECT_EQ(ProgramArguments(commandLine),
              (Strings{"/gamefolder", "D:\\Игры\\Emperor 😀\\", "/quiet"}));
    const std::u16string broken = u"KSActivator.exe D:\\" + std::u16string(1, char16_t(0xD800));
    EXPECT_EQ(ProgramArguments(broken), (Strings{"D:\\" + std::string(1, fs::kNoForm)}));
}

// Runs a table of argument lists through the parser and compares the parts of the result. The
// command is compared just for Kind::Command, so the Command::Activate in the rows of another kind
// is a filler that fixes nothing.
TEST(CommandLineParseTest, EachFormIsKnownAndAnythingElseIsRefused)
{
    struct Case {
        Strings arguments;
        Kind kind;
        Command command;
        bool quiet;
        const char* problem;
    };
    // The rows also settle how switches mix. The same command twice is accepted, two different
    // ones are refused, and "/?" wins over a command beside it. In "/bogus", "/quiet" the parser
    // reads on after the unknown switch: the problem stays that of "/bogus", yet quiet is true, so
    // that even the refusal can be kept off the screen. "/gamefolder" takes the next argument as
    // its value and can stand alone or go with a command.
    const Case cases[] = {
        {{}, Kind::Window, Command::Activate, false, ""},
        {{"/activate"}, Kind::Command, Command::Activate, false, ""},
        {{"-DEACTIVATE", "/Quiet"}, Kind::Command, Command::Deactivate, true, ""},
        {{"/quiet", "/deactivate", "/deactivate"}, Kind::Command, Command::Deactivate, true, ""},
        {{"/activate", "/?"}, Kind::Help, Command::Activate, false, ""},
        {{"/activate", "/now"},
         Kind::Invalid,
         Command::Activate,
         false,
         "Unknown switch \"/now\"."},
        {{"activate"}, Kind::Invalid, Command::Activate, false, "Unknown switch \"activate\"."},
        {{"/bogus", "/quiet"},
         Kind::Invalid,
         Command::Activate,
         true,
         "Unknown switch \"/bogus\"."},
        {{"/activate", "/deactivate"},
         Kind::Invalid,
         Command::Activate,
         false,
         "\"/activate\" and \"/deactivate\" cannot go together."},
        {{"/quiet"},
         Kind::Invalid,
         Command::Activate,
         true,
         "\"/quiet\" goes with \"/activate\", \"/deactivate\" or \"/gamefolder\"."},
        {{"/gamefolder", "D:\\Emperor", "/quiet"}, Kind::GameFolder, Command::Activate, true, ""},
        {{"-GameFolder", "D:\\Emperor", "/deactivate"},
         Kind::Command,
         Command::Deactivate,
         false,
         ""},
        {{"/activate", "/gamefolder"},
         Kind::Invalid,
         Command::Activate,
         false,
         "\"/gamefolder\" needs the game folder after it."},
        {{"/gamefolder", "C:\\", "/gamefolder", "D:\\"},
         Kind::Invalid,
         Command::Activate,
         false,
         "\"/gamefolder\" can be given once only."},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        // front() on an empty vector is undefined, hence the "(none)" for the row without
        // arguments. The trace names the first argument alone: five rows read "/activate", and the
        // other values in the failure tell them apart.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        EXPECT_EQ(line.kind, c.kind);
        if (c.kind == Kind::Command) {
            EXPECT_EQ(line.command, c.command);
        }
        EXPECT_EQ(line.quiet, c.quiet);
        EXPECT_EQ(line.problem, c.problem);
    }
    // A folder with a space in it is one argument here and has to come back whole, with no quotes
    // added and nothing cut at the space.
    EXPECT_EQ(ParseCommandLine({"/activate", "/gamefolder", "D:\\My Games\\Emperor"}).gameFolder,
              "D:\\My Games\\Emperor");
}

class CommandLineTest : public ModFixture {
protected:
    // Clears the record of boxes first, so what a test reads afterwards belongs to this run alone.
    // An answer queued before the call must outlive the clearing: the first-start test below
    // queues one and then calls this.
    int Run(const Strings& arguments)
    {
        dialogs_.Clear();
        return RunProgram(ParseCommandLine(arguments));
    }

    // As the program runs a whole command line Windows hands it.
    int RunLine(const std::u16string& commandLine)
    {
        dialogs_.Clear();
        return RunProgram(ParseCommandLine(ProgramArguments(commandLine)));
    }
};

// The game folder as a player types it, with its final "\", then more
// switches: they count.
TEST_F(CommandLineTest, AGameFolderEndingWithABackslashEndsAtItsQuote)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    const std::u16string program = u"\"C:\\Mod Folder\\KSActivator.exe\" ";
    EXPECT_EQ(RunLine(program + u"/gamefolder \"" + Wide(gamePath_) + u"\" /quiet"), kExitDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));

    LayOut("Unactive", &empty);
    EXPECT_EQ(RunLine(program + u"/gamefolder \"" + Wide(gamePath_) + u"\" /activate /quiet"),
              kExitDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Active"));

    // A launcher that quotes by the C runtime's rules doubles the final
    // backslash: one is recorded.
    LayOut("Unactive", &empty);
    EXPECT_EQ(RunLine(program + u"/gamefolder \"" + Wide(gamePath_) + u"\\\" /quiet"), kExitDone);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Unactive"));
}

// A game folder in any script is recorded: KSinfo.dat, saved as ANSI, cannot
// spell it and becomes UTF-8 with its mark; the command then works there.
TEST_F(CommandLineTest, AGameFolderInAnyScriptIsRecorded)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    gamePath_ = folder_.Path() + "Игры 😀\\";
    for (const auto& [name, bytes] : GameSoundFiles())
        WriteBytes("Игры 😀/data/sfx/" + name, bytes);
    const std::u16string path = fs::Utf16FromUtf8(gamePath_);
    EXPECT_EQ(RunLine(u"KSActivator.exe /gamefolder \"" + path + u"\" /quiet"), kExitDone);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "\xEF\xBB\xBF" + InfoText("Unactive", gamePath_));
    EXPECT_EQ(RunLine(u"KSActivator.exe /activate /quiet"), kExitDone);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), "\xEF\xBB\xBF" + InfoText("Active", gamePath_));
    EXPECT_TRUE(fs::FileExists(gamePath_ + "data\\backup of sfx\\GeneralSFX.txt"));
}

// A game folder whose path holds a character of no form (an unpaired
// surrogate) is never taken for another: it is refused, saying why, and
// nothing is written.
TEST_F(CommandLineTest, AGameFolderNoNameCanHoldIsRefused)
{
    const std::string empty = "[Empty]";
    LayOut("Unactive", &empty);
    const std::string before = Snapshot(".");
    const std::u16string folder =
        u"\"D:\\" + std::u16string(1, char16_t(0xD800)) + u"\\Emperor\\\"";
    EXPECT_EQ(RunLine(u"KSActivator.exe /gamefolder " + folder), kExitNotDone);
    EXPECT_EQ(Messages(), Strings{"The game folder was not recorded. \"D:\\?\\Emperor\\\": " +
                                  std::string(kNoFormFolderText) + " Nothing was changed."});
    EXPECT_EQ(RunLine(u"KSActivator.exe /gamefolder " + folder + u" /activate /quiet"),
              kExitNotDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(Snapshot("."), before);
}

TEST_F(CommandLineTest, EachWayACommandEndsHasItsExitCode)
{
    LayOut();
    const std::string before = Snapshot(".");
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "with boxes");
        const auto with = [&](const char* command) {
            return quiet ? Strings{command, "/quiet"} : Strings{command};
        };
        const auto shown = [&](const std::string& text) {
            return quiet ? Strings{} : Strings{text};
        };
        EXPECT_EQ(Run(with("/activate")), kExitDone);
        EXPECT_EQ(Messages(), shown(kActivatedMessage));
        EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Active"));
        EXPECT_EQ(Run(with("/activate")), kExitNothingToDo);
        EXPECT_EQ(Messages(), shown(kAlreadyActiveText));
        EXPECT_EQ(Run(with("/deactivate")), kExitDone);
        EXPECT_EQ(Messages(), shown(kDeactivatedMessage));
        EXPECT_EQ(Run(with("/deactivate")), kExitNothingToDo);
        EXPECT_EQ(Messages(), shown(kNotActiveText));
        EXPECT_EQ(Snapshot("."), before);

        // Refused: nothing changes.
        ASSERT_EQ(fs::SetReadOnly("KSinfo.dat", true), fs::kErrorSuccess);
        EXPECT_EQ(Run(with("/activate")), kExitNotDone);
        EXPECT_EQ(dialogs_.Shown().size(), quiet ? 0u : 1u);
        ASSERT_EQ(fs::SetReadOnly("KSinfo.dat", false), fs::kErrorSuccess);
        EXPECT_EQ(Snapshot("."), before);

        // Stopped part-way: the first sound copy cannot be put in place.
        fs::ArmFault(fs::FaultOp::Replace, 1, fs::kErrorSharingViolation);
        EXPECT_EQ(Run(with("/activate")), kExitNotDone);
        fs::DisarmFaults();
        EXPECT_NE(ReadBytes("KSinfo.dat"), InfoFor("Active"));
        EXPECT_EQ(Run(with("/deactivate")), kExitDone);
        EXPECT_EQ(Snapshot("."), before);
    }
}

// A mod file held by another program is refused before anything changes;
// one the mod lacks is reported, and the command, done, says so in its code.
TEST_F(CommandLineTest, FilesNotMovedAreNeverDoneWithZero)
{
    LayOut();
    const std::string before = Snapshot(".");
    {
        // The block bounds the life of the open file: Sand.tga has to be free again when it is
        // deleted further down.
        fs::File held;
        ASSERT_EQ(fs::File::OpenRead("Sand.tga", held), fs::kErrorSuccess);
        EXPECT_EQ(Run({"/activate", "/quiet"}), kExitNotDone);
        EXPECT_EQ(Snapshot("."), before);
        EXPECT_EQ(Run({"/activate"}), kExitNotDone);
        ASSERT_EQ(dialogs_.Shown().size(), 1u);
        EXPECT_EQ(dialogs_.Shown()[0].icon, ui::BoxIcon::Error);
        EXPECT_NE(dialogs_.Shown()[0].text.find("Sand.tga\""), std::string::npos);
        EXPECT_EQ(Snapshot("."), before);
    }
    ASSERT_EQ(fs::DeleteOneFile("Sand.tga"), fs::kErrorSuccess);
    // With the file gone the activation still goes through and KSinfo.dat says "Active"; the exit
    // code is what tells a quiet caller that a file was left out. Deactivating afterwards is plain
    // kExitDone, though Sand.tga is still missing.
    EXPECT_EQ(Run({"/activate", "/quiet"}), kExitFilesNotMoved);
    EXPECT_EQ(ReadBytes("KSinfo.dat"), InfoFor("Active"));
    EXPECT_EQ(Run({"/deactivate", "/quiet"}), kExitDone);
}

TEST_F(CommandLineTest, QuietAsksNothingAndRefusesWithoutAGameFolder)
{
    const std::string empty = "[Empty]";
    // With "[Empty]" in place of a game folder the program has yet to ask for one. The quiet run
    // cannot ask, so it is refused and leaves the layout as it was for the run with boxes.
    LayOut("Unactive", &empty);
    const std::string before = Snapshot(".");
    EXPECT_EQ(Run({"/activate", "/quiet"}), kExitNotDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(Snapshot("."), before);

    // With boxes, the first-start question comes first, as in the window.
    dialogs_.AnswerInput(gamePath_);
    EXPECT_EQ(Run({"/activate"}), kExitDone);
    ASSERT_EQ(dialogs_.Shown().size(), 2u);
    EXPECT_EQ(dialogs_.Shown()[0].kind, ui::headless::ShownDialog::Kind::Input);
    EXPECT_EQ(dialogs_.Shown()[1].text, kActivatedMessage);
}

TEST_F(CommandLineTest, HelpAndUnknownSwitchesChangeNothing)
{
    LayOut();
    const std::string before = Snapshot(".");
    EXPECT_EQ(Run({"/?"}), kExitDone);
    EXPECT_EQ(Messages(), Strings{CommandLineHelp()});
    // One letter short of a real switch is still unknown: the parser makes no guess at what was
    // meant.
    EXPECT_EQ(Run({"/activte"}), kExitNotDone);
    EXPECT_EQ(Messages(), Strings{"Unknown switch \"/activte\". Nothing was changed.\n\r\n\r" +
                                  CommandLineHelp()});
    EXPECT_EQ(Run({"/activte", "/quiet"}), kExitNotDone);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(Snapshot("."), before);
    EXPECT_EQ(backend_.RunCount(), 0);
}

// Windows refuses to let a sound list of the game's be changed (a game under
// "Program Files", and the program not running as administrator): the up-front
// check's refusal offers to start the program again as administrator.
class AdministratorTest : public ModFixture {
protected:
    // The snapshot is taken before the program starts, so the comparisons at the end of the tests
    // cover start-up as well as the click. Boxes shown at start-up are cleared, which leaves the
    // tests to count those of the click.
    AdministratorTest()
    {
        LayOut();
        before_ = Snapshot(".");
        StartProgram();
        dialogs_.Clear();
    }

    // Call this right before the click: the fault goes to the second check made after arming, so
    // any check in between would shift it to another file.
    void RefuseTheFirstGameFile()
    {
        // The first check that asks is that of KSinfo.dat; the next, a file
        // in the game folder.
        fs::ArmFault(fs::FaultOp::Check, 2, fs::kErrorAccessDenied);
    }

    std::string before_;
};

TEST_F(AdministratorTest, YesStartsTheProgramAgainAsAdministratorWithTheCommand)
{
    RefuseTheFirstGameFile();
    dialogs_.AnswerQuestion(true);
    Click(Command::Activate);
    fs::DisarmFaults();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    const auto& question = dialogs_.Shown()[0];
    EXPECT_EQ(question.kind, ui::headless::ShownDialog::Kind::Question);
    EXPECT_EQ(question.icon, ui::BoxIcon::Error);
    // rfind with position 0 can match at the very start and nowhere else, so this asks whether the
    // text begins with the error and a path in the game folder.
    EXPECT_EQ(question.text.rfind("File access denied.\n\rFile: \"" + gamePath_, 0), 0u)
        << question.text;
    EXPECT_NE(question.text.find("Start this program again as administrator and Activate?"),
              std::string::npos);
    // The restart carries the switch for the clicked command, in the form ParseCommandLine reads,
    // so the new process can go on without another click. This one closes its window and leaves
    // the disk untouched.
    EXPECT_EQ(backend_.Restarts(), Strings{"/activate"});
    EXPECT_EQ(form_->LastResult(), CommandResult::HandedOver);
    ASSERT_EQ(backend_.Closed().size(), 1u);
    EXPECT_EQ(backend_.Closed()[0], form_.get());
    EXPECT_EQ(Snapshot("."), before_);
}

// Three cases share one window and one backend, so a setting made for one case lasts into the next
// until it is set back.
TEST_F(AdministratorTest, NoAnAdministratorOrAReadOnlyFileChangeNothingAsBefore)
{
    // No: nothing more is shown, nothing is changed.
    RefuseTheFirstGameFile();
    dialogs_.AnswerQuestion(false);
    Click(Command::Activate);
    fs::DisarmFaults();
    EXPECT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(form_->LastResult(), CommandResult::Refused);

    // Already administrator: the plain error box.
    backend_.SetRunningAsAdministrator(true);
    RefuseTheFirstGameFile();
    Click(Command::Activate);
    fs::DisarmFaults();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].kind, ui::headless::ShownDialog::Kind::Message);
    EXPECT_EQ(dialogs_.Shown()[0].icon, ui::BoxIcon::Error);

    // A read-only game file is the player's to clear, not a matter of rights.
    backend_.SetRunningAsAdministrator(false);
    // The administrator flag is off again by now; left on, it would rule out the question by
    // itself and this case would prove nothing. No fault is armed either: the refusal comes from
    // the file's real read-only flag.
    ASSERT_EQ(fs::SetReadOnly(gamePath_ + "data\\sfx\\GeneralSFX.txt", true), fs::kErrorSuccess);
    Click(Command::Activate);
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_NE(dialogs_.Shown()[0].kind, ui::headless::ShownDialog::Kind::Question);
    ASSERT_EQ(fs::SetReadOnly(gamePath_ + "data\\sfx\\GeneralSFX.txt", false), fs::kErrorSuccess);

    // Nothing resets the backend between the cases, so these two checks speak for all three
    // clicks.
    EXPECT_TRUE(backend_.Restarts().empty());
    EXPECT_TRUE(backend_.Closed().empty());
    EXPECT_EQ(Snapshot("."), before_);
}

} // namespace
} // namespace ks::test
