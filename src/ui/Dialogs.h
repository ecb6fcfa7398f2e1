#pragma once

// The modal boxes the program shows. The window toolkit's backend draws them
// (Toolkit.h): the Win32 one, or in native tests the headless one, which
// records them and answers from a script (ui/headless/ScriptedDialogs.h).
//
// Every text goes through VisibleText on its way in, here and nowhere else,
// so a host only ever gets texts that show in full.

#include "fs/Errors.h"

#include <optional>
#include <string>

namespace ks::ui {

// The icon a box shows beside its text.
enum class BoxIcon { None, Error };

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // The plain message box: the text, the application title as caption, no
    // icon, one "OK" button. Returns when the user closes it.
    void ShowMessage(const std::string& text);

    // A text of any length for the player to read: the plain message box
    // while it has at most kMessageBoxLines lines and fits on the screen,
    // otherwise the report box (the application title as caption, the text
    // read-only and scrollable, to select and copy, "OK").
    void ShowReport(const std::string& text);

    // The input box: caption, word-wrapped prompt, a one-line edit field of
    // at most 255 characters holding `defaultText` (selected), "OK" and
    // "Cancel". "OK" gives the field's text; "Cancel", Esc and closing the
    // box give `defaultText`.
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultText);

    // The input box for a folder: as InputBox, with a "Browse…" button (Alt+B)
    // that opens the system's folder picker at the field's folder; the folder
    // picked fills the field. "OK" gives the field's text; "Cancel", Esc and
    // the close box give nothing, and so does a quiet host.
    std::optional<std::string> AskFolder(const std::string& caption, const std::string& prompt,
                                         const std::string& text);

    // The error box: the text as given (the caller adds the full stop), the
    // application title as caption, the error icon and one "OK" button. It
    // is the message box or the report box by the same rule as a report, so
    // an error of any length can be read.
    void ShowError(const std::string& text);

    // A question for the player, with `icon` beside it, the application
    // title as caption, and "Yes" and "No". True for "Yes". It is the message
    // box, or the report box by the same rule as a report.
    bool AskYesNo(const std::string& text, BoxIcon icon);

    // While quiet, no box is shown: a message, report or error is dropped,
    // the input box gives its default text and a question its "No".
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Quiet() const { return quiet_; }

    // Taller than this, a message box is hard to take in at a glance.
    static constexpr int kMessageBoxLines = 20;

protected:
    // The system's message box, with `icon` beside the text.
    virtual void DoShowMessage(const std::string& text, BoxIcon icon) = 0;
    // The report box, with `icon` beside the text.
    virtual void DoShowReport(const std::string& text, BoxIcon icon) = 0;
    virtual std::string DoInputBox(const std::string& caption, const std::string& prompt,
                                   const std::string& defaultText) = 0;
    virtual std::optional<std::string>
    DoAskFolder(const std::string& caption, const std::string& prompt, const std::string& text) = 0;
    // Whether the plain message box with this text fits on the screen.
    virtual bool MessageFitsOnScreen(const std::string& text) = 0;
    virtual bool DoAskYesNo(const std::string& text, BoxIcon icon) = 0;

private:
    // Shows a text of any length, reports and errors alike, in the box it
    // fits.
    void ShowFitting(const std::string& text, BoxIcon icon);

    bool quiet_ = false;
};

// The host of the boxes: the window toolkit's backend in use
// (TApplication::Initialize).
DialogHost& Dialogs();

// Shorthands for the current host.
void ShowMessage(const std::string& text);
void ShowReport(const std::string& text);
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultText);

// A text as it must be shown: each NUL byte, which would end the text
// there for Windows, becomes "?".
std::string VisibleText(const std::string& text);

// The number of lines a text shows as: each line break ("\n\r", CR LF, or
// a lone CR or LF) starts a new one; a break at the very end starts none.
int ShownLineCount(const std::string& text);

// What the player can do about the common causes of a failure (a file in use,
// read-only, a path too long, a full disk). For a code that has neither such a
// step nor a message of the program's own ("I/O error 1921"), what Windows
// says it means (fs::SystemDescription); empty when nothing is to be said. In
// the error box it stands in a line of its own below the message and the file.
std::string NextStep(fs::ErrorCode code);

// The same for a failure that concerns the file `path`: for a file in use,
// the programs that hold it where Windows can tell (fs::HoldersOf), to close
// or, for a service or an antivirus, to wait for.
std::string NextStep(fs::ErrorCode code, const std::string& path);

// The text of the error box for an error message: a full stop is added when
// the message is not empty and its last character's code is above that of ".".
std::string ErrorBoxText(const std::string& message);

// The text of the error box for an I/O error, "\n\r" between its lines: the
// message as above; the file it concerns, with its full path; what to do
// about the common causes (in use, read-only, path too long, disk full), or
// Windows' own words for another cause (NextStep) unless the error has a
// message of its own; then the error's notes.
std::string ErrorBoxText(const fs::EInOutError& error);

} // namespace ks::ui
