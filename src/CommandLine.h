#pragma once

// The program's command line. Without arguments the program is its window.
// "/activate" or "/deactivate" runs that command as its button does, with the
// same boxes, and ends when the last one is closed; "/quiet" added shows no
// box and asks nothing. "/gamefolder PATH" records PATH as the game folder
// when it holds the game, alone or before the command. "/?" lists the
// switches. Switches may also start
// with "-", and their letter case does not matter.
//
// The arguments come from the command line as Windows hands it over
// (SplitCommandLine): a double quote only groups, a backslash is itself, so
// /gamefolder "C:\Games\Emperor\" ends at its closing quote.

#include "MainUnit.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

struct CommandLine {
    enum class Kind {
        Window,     // no arguments
        Command,    // "/activate" or "/deactivate", maybe "/quiet" and "/gamefolder"
        GameFolder, // "/gamefolder PATH" alone, maybe "/quiet"
        Help,       // "/?"
        Invalid,    // anything else: nothing is done, and the program says why
    };
    Kind kind = Kind::Window;
    Command command = Command::Activate;
    bool quiet = false;
    std::optional<std::string> gameFolder; // "/gamefolder PATH": PATH
    std::string problem;                   // for Invalid: what is wrong, for the player
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The arguments of a whole command line, the program's name first, as
// Windows hands it to the program. The name is the text between its quotes
// when it starts with one, otherwise up to the first blank; it is not an
// argument. Then blanks (spaces and tabs) separate the arguments outside
// quotes; a double quote starts or ends a quoted part and is never part of an
// argument (no Windows path holds one); a backslash is always itself. So
// "C:\Games\Emperor\" is C:\Games\Emperor\ and the switches after it
// count, where the C run-time's rules would read \" as a quote. A quoted part
// joins the text around it (C:\"My Games"\Emperor is one argument), and ""
// alone is an empty argument.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// The arguments of a whole command line (SplitCommandLine) as the program's
// strings: UTF-8, where an unpaired surrogate becomes fs::kNoForm
// (fs/Unicode.h), so that such a path names no folder. The one place the
// command line is turned into them.
std::vector<std::string> ProgramArguments(std::u16string_view commandLine);

// The exit codes: the command did its work; there was nothing to do; it was
// refused or it stopped part-way (or the command line was not understood).
inline constexpr int kExitDone = 0;
inline constexpr int kExitNothingToDo = 1;
inline constexpr int kExitNotDone = 2;
// The command did its work but reports files it could not move, or left
// where they are.
inline constexpr int kExitFilesNotMoved = 3;

// The switches, for the "/?" box.
std::string CommandLineHelp();

// Runs the program as the command line says, in the application that was
// initialised, and answers the exit code.
int RunProgram(const CommandLine& commandLine);

} // namespace ks
