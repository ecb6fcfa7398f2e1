#include "ui/Dialogs.h"

#include "fs/Paths.h"
#include "fs/SystemDescription.h"
#include "ui/Toolkit.h"

#include <algorithm>

namespace ks::ui {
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
    if (ShownLineCount(shown) <= kMessageBoxLines && MessageFitsOnScreen(shown))
        DoShowMessage(shown, icon);
    else
        DoShowReport(shown, icon);
}

DialogHost& Dialogs()
{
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
    int lines = 1;
    for (std::size_t at = normalized.find("\r\n"); at != std::string::npos;
         at = normalized.find("\r\n", at + 2))
        if (at + 2 < normalized.size())
            ++lines;
    return lines;
}

std::string NextStep(fs::ErrorCode code)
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
    // A cause we have no words for: Windows' own, where the message is the
    // bare number.
    default: return fs::HasOwnMessage(code) ? "" : fs::SystemDescription(code);
    }
}

namespace {

// The next step for the error's code, without Windows' own words where the
// error has a message of its own ("The record ... is damaged"): that message
// has said what went wrong.
std::string NextStepFor(const fs::EInOutError& error)
{
    const std::string step = NextStep(error.Code());
    const bool ownMessage = error.what() != fs::InOutErrorMessage(error.Code());
    return ownMessage && step == fs::SystemDescription(error.Code()) ? "" : step;
}

} // namespace

std::string ErrorBoxText(const std::string& message)
{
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
    addLine(NextStepFor(error));
    addLine(error.Notes());
    return text;
}

} // namespace ks::ui
