#include "platform/Dialogs.h"

#include "platform/Paths.h"
#include "platform/Toolkit.h"

#include <algorithm>
#include <stdexcept>

namespace ks::platform {
namespace {

DialogHost* currentHost = nullptr;

} // namespace

// In the error box it stands in a line of its own below the message and the
// file.
std::string NextStep(ErrorCode code)
{
    switch (code) {
    case kErrorSharingViolation:
    case kErrorLockViolation:
        return "The file is in use by another program: close the game, or the editor that holds "
               "it.";
    case kErrorAccessDenied:
        return "The file is read-only, or Windows does not let you change it: clear "
               "\"Read-only\" in its Properties, or start this program with \"Run as "
               "administrator\".";
    case kErrorFilenameTooLong:
        return "Its path is too long for Windows: move the game or the mod to a folder with a "
               "shorter path.";
    case kErrorHandleDiskFull:
    case kErrorDiskFull:
    case kErrorDiskWriteFailed:
        return "The disk is full: make room on it, for example by emptying the Recycle Bin.";
    default: return "";
    }
}

void DialogHost::ShowMessage(const std::string& text)
{
    DoShowMessage(VisibleText(text));
}

void DialogHost::ShowReport(const std::string& text)
{
    const std::string shown = VisibleText(text);
    if (ShownLineCount(shown) <= kMessageBoxLines && MessageFitsOnScreen(shown))
        DoShowMessage(shown);
    else
        DoShowReport(shown);
}

std::string DialogHost::InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText)
{
    return DoInputBox(VisibleText(caption), VisibleText(prompt), VisibleText(defaultText));
}

void DialogHost::ShowError(const std::string& text)
{
    DoShowError(VisibleText(text));
}

void SetDialogHost(DialogHost* host)
{
    currentHost = host;
}

DialogHost& Dialogs()
{
    if (currentHost == nullptr)
        throw std::logic_error("no dialog host installed");
    return *currentHost;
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

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string ErrorBoxText(const EInOutError& error)
{
    std::string text = ErrorBoxText(std::string(error.what()));
    const auto addLine = [&text](const std::string& line) {
        if (!line.empty())
            text += "\n\r" + line;
    };
    if (!error.FileName().empty())
        addLine("File: \"" + FullPathName(error.FileName()) + "\"");
    addLine(NextStep(error.Code()));
    addLine(error.Notes());
    return text;
}

} // namespace ks::platform
