// The program's entry: the application object, then the window and its
// message loop, or the command the command line gives (CommandLine.h).

#include "CommandLine.h"
#include "MainUnit.h"
#include "fs/Paths.h"
#include "ui/win32/Win32Backend.h"

#include <cstddef>
#include <cxxabi.h>

// Should the program ever end through std::terminate, the C++ run-time
// writes the exception's type to the standard error before it aborts, which
// a program without a console never shows. The type is named as the
// compiler spells it: the demangler that would spell it out (some 45 KB of
// the exe) stays out. Status -2: not a name the demangler takes.
char* __cxxabiv1::__cxa_demangle(const char*, char*, std::size_t*, int* status)
{
    if (status != nullptr)
        *status = -2;
    return nullptr;
}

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
