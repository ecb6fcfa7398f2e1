// The program's entry: the application object, then the window and its
// message loop, or the command the command line gives (CommandLine.h).

#include "CommandLine.h"
#include "MainUnit.h"
#include "fs/Paths.h"
#include "ui/win32/Win32Backend.h"

int main()
{
    using ks::ui::Application;
    // The mod folder is the program's own, whatever folder a shortcut, a
    // launcher or a scheduled task started it in. Where that folder cannot
    // be worked in, the program stays where it was started, as it always did.
    ks::fs::WorkInProgramFolder();
    Application.Initialize(ks::ui::win32::NativeBackend());
    Application.SetTitle(ks::kApplicationTitle);
    // The command line as Windows hands it over, split by the program's own
    // rule (CommandLine.h), not the C run-time's: there, the "\" a game
    // folder ends with would escape its closing quote.
    const int exitCode = ks::RunProgram(
        ks::ParseCommandLine(ks::ProgramArguments(ks::ui::win32::ProgramCommandLine())));
    Application.Terminate();
    return exitCode;
}
