#include "ui/Dialogs.h"

#include "fs/Holders.h"
#include "fs/Paths.h"
#include "fs/SystemDescription.h"
#include "ui/Toolkit.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace ks::ui {
// Takes the plain message box whatever the text's length; only ShowReport and ShowError measure
// it.
void DialogHost::ShowMessage(const std::string& text)
{
    if (quiet_)
        return;
    DoShowMessage(VisibleText(text), BoxIcon::None);
}

void DialogHost::ShowReport(const std::string& text)
{
    ShowFitting(text, BoxIcon::None);
}

std::string DialogHost::InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText)
{
    if (quiet_)
        return defaultText;
    return DoInputBox(VisibleText(caption), VisibleText(prompt), VisibleText(defaultText));
}

std::optional<std::string> DialogHost::AskFolder(const std::string& caption,
                                                 const std::string& prompt, const std::string& text)
{
    if (quiet_)
        return std::nullopt;
    return DoAskFolder(VisibleText(caption), VisibleText(prompt), VisibleText(text));
}

void DialogHost::ShowError(const std::string& text)
{
    ShowFitting(text, BoxIcon::Error);
}

bool DialogHost::AskYesNo(const std::string& text, BoxIcon icon)
{
    return !quiet_ && DoAskYesNo(VisibleText(text), icon);
}

void DialogHost::ShowFitting(const std::string& text, BoxIcon icon)
{
    if (quiet_)
        return;
    const std::string shown = VisibleText(text);
    // The line count is tested first, so the host measures the text only when it has few enough
    // lines.
    if (ShownLineCount(shown) <= kMessageBoxLines && MessageFitsOnScreen(shown))
        DoShowMessage(shown, icon);
    else
        DoShowReport(shown, icon);
}

DialogHost& Dialogs()
{
    // Backend derives from DialogHost, so it serves as the host itself. With none installed,
    // CurrentBackend throws std::logic_error, and so do the shorthands below.
    return Application.CurrentBackend();
}

void ShowMessage(const std::string& text)
{
    Dialogs().ShowMessage(text);
}

void ShowReport(const std::string& text)
{
    Dialogs().ShowReport(text);
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultText)
{
    return Dialogs().InputBox(caption, prompt, defaultText);
}

std::string VisibleText(const std::string& text)
{
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    return shown;
}

int ShownLineCount(const std::string& text)
{
    const std::string normalized = ui::NormalizeLineBreaks(text);
    // Starts at one, so an empty text counts as one line. "a\n\rb\n\r" becomes "a\r\nb\r\n": the
    // break at 1 has text after it and makes two lines, the one at 4 ends the text and adds none.
    int lines = 1;
    for (std::size_t at = normalized.find("\r\n"); at != std::string::npos;
         at = normalized.find("\r\n", at + 2))
        if (at + 2 < normalized.size())
            ++lines;
    return lines;
}

namespace {

// What to do about an error of `code`, in our own words; empty for a cause we
// have no words for.
std::string OwnNextStep(fs::ErrorCode code)
{
    switch (code) {
    case fs::kErrorSharingViolation:
    case fs::kErrorLockViolation:
        return "The file is in use by another program: close the game, or the editor that holds "
               "it.";
    case fs::kErrorAccessDenied:
        return "The file is read-only, or Windows does not let you change it: clear "
               "\"Read-only\" in its Properties, or start this program with \"Run as "
               "administrator\".";
    case fs::kErrorFilenameTooLong:
        return "Its path is too long for Windows: move the game or the mod to a folder with a "
               "shorter path.";
    case fs::kErrorHandleDiskFull:
    case fs::kErrorDiskFull:
    case fs::kErrorDiskWriteFailed:
        return "The disk is full: make room on it, for example by emptying the Recycle Bin.";
    default: return "";
    }
}

// The programs' names in quotes: "A", "A" and "B", "A", "B" and "C".
std::string NamesOf(const std::vector<fs::FileHolder>& holders)
{
    std::string names;
    for (std::size_t i = 0; i < holders.size(); ++i) {
        if (i > 0)
            names += i + 1 == holders.size() ? " and " : ", ";
        names += "\"" + holders[i].name + "\"";
    }
    return names;
}

// What to do about the programs that hold a file: close those the player
// can close; a service or an antivirus lets go by itself. Empty when none is
// named.
std::string HeldByText(const std::vector<fs::FileHolder>& holders)
{
    std::vector<fs::FileHolder> toClose;
    std::copy_if(holders.begin(), holders.end(), std::back_inserter(toClose),
                 [](const fs::FileHolder& holder) { return !holder.letsGoByItself; });
    if (!toClose.empty())
        return NamesOf(toClose) + (toClose.size() == 1 ? " is" : " are") +
               " using the file: close " + (toClose.size() == 1 ? "it" : "them") +
               ", then try again.";
    if (!holders.empty())
        return NamesOf(holders) + (holders.size() == 1 ? " is" : " are") +
               " using the file (a part of Windows, or an antivirus checking it): wait a moment, "
               "then try again.";
    return "";
}

// What to do about an error of `code` concerning `path` (empty when it
// concerns no one file): close the programs that hold it, where Windows can
// name them; else our own words; else, for a cause we have no words for and
// where `windowsWords` allows, Windows' own (when the message is the bare
// number).
std::string StepFor(fs::ErrorCode code, const std::string& path, bool windowsWords)
{
    // Windows answers a replace onto a file another program holds with
    // access denied.
    if ((code == fs::kErrorSharingViolation || code == fs::kErrorLockViolation ||
         code == fs::kErrorAccessDenied) &&
        !path.empty())
        if (std::string held = HeldByText(fs::HoldersOf(path)); !held.empty())
            return held;
    std::string own = OwnNextStep(code);
    if (!own.empty() || !windowsWords || fs::HasOwnMessage(code))
        return own;
    return fs::SystemDescription(code);
}

} // namespace

std::string NextStep(fs::ErrorCode code)
{
    return StepFor(code, "", true);
}

std::string NextStep(fs::ErrorCode code, const std::string& path)
{
    return StepFor(code, path, true);
}

std::string ErrorBoxText(const std::string& message)
{
    // "Unknown error" gains a full stop, while a message ending in "." or "!" stays as it is.
    // Without the cast, a byte above 127 would be negative where char is signed, and would get no
    // full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string ErrorBoxText(const fs::EInOutError& error)
{
    std::string text = ErrorBoxText(std::string(error.what()));
    const auto addLine = [&text](const std::string& line) {
        if (!line.empty())
            text += "\n\r" + line;
    };
    if (!error.FileName().empty())
        addLine("File: \"" + fs::FullPathName(error.FileName()) + "\"");
    // An error with a message of its own ("The record ... is damaged") has
    // said what went wrong: Windows' words for its code would only muddle it.
    const bool ownMessage = error.what() != fs::InOutErrorMessage(error.Code());
    addLine(StepFor(error.Code(), error.FileName(), !ownMessage));
    addLine(error.Notes());
    return text;
}

} // namespace ks::ui
