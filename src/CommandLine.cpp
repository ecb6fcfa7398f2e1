#include "CommandLine.h"

#include "CommandLock.h"
#include "fs/Retry.h"
#include "fs/Unicode.h"
#include "modinfo/GameFolder.h"
#include "modinfo/ModInfo.h"
#include "transfer/SharedState.h"
#include "ui/Dialogs.h"

#include <algorithm>
#include <cctype>

namespace ks {
namespace {

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsSwitch(const std::string& argument, const char* name)
{
    const std::string word = Lowered(argument);
    return !word.empty() && (word[0] == '/' || word[0] == '-') && word.substr(1) == name;
}

CommandLine Invalid(const std::vector<std::string>& arguments, const std::string& problem)
{
    CommandLine line;
    line.kind = CommandLine::Kind::Invalid;
    line.quiet = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return IsSwitch(argument, "quiet");
    });
    line.problem = problem;
    return line;
}

int ExitCodeOf(CommandResult result)
{
    switch (result) {
    case CommandResult::Done: return kExitDone;
    case CommandResult::DoneWithFilesNotMoved: return kExitFilesNotMoved;
    case CommandResult::NothingToDo: return kExitNothingToDo;
    case CommandResult::HandedOver: {
        // The program started as administrator does the command: its exit
        // code is the command's.
        const int code = ui::Application.CurrentBackend().WaitForAdministrator();
        return code < 0 ? kExitNotDone : code;
    }
    case CommandResult::Refused:
    case CommandResult::StoppedPartWay: break;
    }
    return kExitNotDone;
}

// What a command from the command line says to do once another copy of the
// program is done with its folders.
const char* const kStartAgain = "start this command again.";

// "/gamefolder PATH": records PATH when it holds the game; otherwise says why
// (not quiet) and records nothing. False when it was not recorded.
bool RecordGameFolderOf(const CommandLine& line)
{
    bool recorded = false;
    ui::Application.HandleEvent([&] {
        fs::BeginRetryBudget();
        CommandLock lock(kStartAgain);
        if (!lock.Take(""))
            return;
        const std::string problem = RecordGameFolder(*line.gameFolder);
        if (!problem.empty()) {
            ui::ShowMessage("The game folder was not recorded. " + problem +
                            " Nothing was changed.");
            return;
        }
        recorded = true;
    });
    return recorded;
}

int RunCommand(const CommandLine& line)
{
    using ui::Application;
    ui::Dialogs().SetQuiet(line.quiet);
    // The folders stay this command's until its last box is closed, the
    // game folder's from when the start-up knows it.
    CommandLock lock(kStartAgain);
    bool prepared = false;
    Application.HandleEvent([&] { prepared = lock.Take(""); });
    if (!prepared)
        return kExitNotDone;
    if (line.gameFolder && !RecordGameFolderOf(line))
        return kExitNotDone;
    prepared = false;
    Application.HandleEvent([&] {
        Application.CreateForm(MainForm);
        // Quiet, nothing is asked: a game folder not recorded yet is the
        // one game found by itself, or a refusal.
        if (line.quiet && !GamePathRecorded() && !RecordFoundGame())
            return;
        MainForm->FormActivate();
        prepared = !MainForm->WaitsForOtherCopy();
    });
    if (!prepared)
        return kExitNotDone;
    // As a click does: an error ends up in the error box, and the command
    // keeps how it ended.
    if (line.command == Command::Activate)
        MainForm->InstallButton.Click();
    else
        MainForm->UninstallButton.Click();
    return ExitCodeOf(MainForm->LastResult());
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool commandGiven = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (IsSwitch(argument, "?")) {
            line.kind = CommandLine::Kind::Help;
            return line;
        }
        if (IsSwitch(argument, "quiet")) {
            line.quiet = true;
            continue;
        }
        if (IsSwitch(argument, "gamefolder")) {
            if (at + 1 == arguments.size())
                return Invalid(arguments, "\"/gamefolder\" needs the game folder after it.");
            if (line.gameFolder)
                return Invalid(arguments, "\"/gamefolder\" can be given once only.");
            line.gameFolder = arguments[++at];
            continue;
        }
        const bool activate = IsSwitch(argument, "activate");
        if (!activate && !IsSwitch(argument, "deactivate"))
            return Invalid(arguments, "Unknown switch \"" + argument + "\".");
        const Command command = activate ? Command::Activate : Command::Deactivate;
        if (commandGiven && command != line.command)
            return Invalid(arguments, "\"/activate\" and \"/deactivate\" cannot go together.");
        line.command = command;
        commandGiven = true;
    }
    if (commandGiven)
        line.kind = CommandLine::Kind::Command;
    else if (line.gameFolder)
        line.kind = CommandLine::Kind::GameFolder;
    else if (line.quiet)
        return Invalid(arguments, "\"/quiet\" goes with \"/activate\", \"/deactivate\" or "
                                  "\"/gamefolder\".");
    return line;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine)
{
    const auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    std::size_t at = 0;
    // The program's name.
    if (at < commandLine.size() && commandLine[at] == u'"') {
        const std::size_t closing = commandLine.find(u'"', at + 1);
        at = closing == std::u16string_view::npos ? commandLine.size() : closing + 1;
    } else {
        while (at < commandLine.size() && !isBlank(commandLine[at]))
            ++at;
    }
    std::vector<std::u16string> arguments;
    for (;;) {
        while (at < commandLine.size() && isBlank(commandLine[at]))
            ++at;
        if (at == commandLine.size())
            return arguments;
        std::u16string argument;
        bool quoted = false;
        for (; at < commandLine.size() && (quoted || !isBlank(commandLine[at])); ++at) {
            if (commandLine[at] == u'"')
                quoted = !quoted;
            else
                argument += commandLine[at];
        }
        arguments.push_back(std::move(argument));
    }
}

std::vector<std::string> ProgramArguments(std::u16string_view commandLine)
{
    std::vector<std::string> arguments;
    for (const std::u16string& argument : SplitCommandLine(commandLine))
        arguments.push_back(fs::Utf8FromUtf16(argument));
    return arguments;
}

std::string CommandLineHelp()
{
    // One switch a line, its meaning after it: a message box is too narrow
    // for two columns, and its wrapped lines would not line up anyway.
    return "KSActivator.exe switches the Kestrane mod on and off. It works in its own folder, "
           "the mod's, wherever it is started from. Without a switch it shows the window with "
           "its two buttons.\n\r\n\r"
           "/activate: what the Activate button does\n\r"
           "/deactivate: what the Deactivate button does\n\r"
           "/gamefolder \"PATH\": records PATH as the game folder, if it holds the game; put it "
           "before /activate or /deactivate to do both\n\r"
           "Add /quiet to show no box and ask nothing (the game folder must have been "
           "chosen once, or be the one game found).\n\r\n\r"
           "Exit code: 0 done, 1 nothing to do (already active, or not active), 2 refused or "
           "stopped part-way, 3 done but files could not be moved (the report lists them).";
}

int RunProgram(const CommandLine& line)
{
    using ui::Application;
    switch (line.kind) {
    case CommandLine::Kind::Window: {
        ui::Dialogs().SetQuiet(false);
        // An error that stops the window from being made is shown like any
        // other; the program then ends all the same.
        Application.HandleEvent([] {
            Application.CreateForm(MainForm);
            Application.Run();
        });
        return kExitDone;
    }
    case CommandLine::Kind::Help:
        ui::Dialogs().SetQuiet(false);
        ui::ShowMessage(CommandLineHelp());
        return kExitDone;
    case CommandLine::Kind::Invalid:
        ui::Dialogs().SetQuiet(line.quiet);
        ui::ShowMessage(line.problem + " Nothing was changed.\n\r\n\r" + CommandLineHelp());
        return kExitNotDone;
    case CommandLine::Kind::GameFolder:
        ui::Dialogs().SetQuiet(line.quiet);
        if (!RecordGameFolderOf(line))
            return kExitNotDone;
        ui::ShowMessage("The game folder \"" + WithFinalBackslash(CleanedAnswer(*line.gameFolder)) +
                        "\" is recorded.");
        return kExitDone;
    case CommandLine::Kind::Command: return RunCommand(line);
    }
    return kExitNotDone;
}

} // namespace ks
