// The program's entry: the application object, the main window and the
// message loop. Command-line arguments are ignored; the exit code is 0.

#include "MainUnit.h"
#include "ui/win32/Win32Backend.h"

int main()
{
    using ks::ui::Application;
    Application.Initialize(ks::ui::win32::NativeBackend());
    Application.SetTitle(ks::kApplicationTitle);
    // An error that stops the window from being made is shown like any
    // other; the program then ends, with exit code 0 all the same.
    Application.HandleEvent([] {
        Application.CreateForm(ks::MainForm);
        Application.Run();
    });
    Application.Terminate();
    return 0;
}
