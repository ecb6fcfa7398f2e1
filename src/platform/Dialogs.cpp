#include "platform/Dialogs.h"

#include <stdexcept>

namespace ks::platform {
namespace {

DialogHost* currentHost = nullptr;

} // namespace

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

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& defaultText)
{
    return Dialogs().InputBox(caption, prompt, defaultText);
}

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

} // namespace ks::platform
