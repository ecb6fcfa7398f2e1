#pragma once

// The modal boxes the program shows. The window toolkit installs the host
// that draws them; native tests install a scripted host instead
// (platform/headless/ScriptedDialogs.h).

#include <string>

namespace ks::platform {

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // The plain message box: the text, the application title as caption, no
    // icon, one "OK" button. Returns when the user closes it.
    virtual void ShowMessage(const std::string& text) = 0;

    // The input box: caption, word-wrapped prompt, a one-line edit field of
    // at most 255 characters holding `defaultText` (selected), "OK" and
    // "Cancel". "OK" gives the field's text; "Cancel", Esc and closing the
    // box give `defaultText`.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText) = 0;

    // The error box: the text as given (the caller adds the full stop), the
    // application title as caption, an error icon and one "OK" button.
    virtual void ShowError(const std::string& text) = 0;
};

// Installs the host used from now on (not owned); nullptr uninstalls it.
void SetDialogHost(DialogHost* host);
DialogHost& Dialogs();

// Shorthands for the current host.
void ShowMessage(const std::string& text);
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultText);

// The text of the error box for an error message: a full stop is added when
// the message is not empty and its last character's code is above that of ".".
std::string ErrorBoxText(const std::string& message);

} // namespace ks::platform
