#include "modinfo/GameFolder.h"

#include "fs/Errors.h"
#include "fs/Paths.h"
#include "modinfo/GameFinder.h"
#include "modinfo/ModInfo.h"
#include "modinfo/TextEncoding.h"
#include "ui/Dialogs.h"

namespace ks {
namespace {

constexpr const char* kGamePathCaption = "Emperor folder?";
constexpr const char* kGamePathPrompt =
    "Please fill in the full directory where Emperor is located (for example: \"C:\\Program "
    "Files\\Emperor\\\") end with a \"\\\". This is only asked once";
constexpr const char* kGamePathDefault = "C:\\";

void Record(const std::string& gamePath)
{
    try {
        SetInfoValue(kGamePathKey, gamePath);
    } catch (fs::EInOutError& error) {
        error.AddNote("The game folder you gave was not recorded: it is asked for again at the "
                      "next start.");
        throw;
    }
}

} // namespace

std::string CleanedAnswer(const std::string& answer)
{
    constexpr const char* kBlanks = " \t";
    const std::size_t first = answer.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return "";
    std::string cleaned = answer.substr(first, answer.find_last_not_of(kBlanks) - first + 1);
    if (cleaned.size() >= 2 && cleaned.front() == '"' && cleaned.back() == '"')
        cleaned = cleaned.substr(1, cleaned.size() - 2);
    return cleaned;
}

std::string GetGamePath()
{
    const std::string gamePath = RecordedGamePathLine();
    if (gamePath != kEmptyGamePath)
        return WithFinalBackslash(gamePath);
    return AskGamePath();
}

std::string AskGamePath(const std::string& why)
{
    const std::string found = FoundGame(ModFolder());
    const std::string defaultText = found.empty() ? kGamePathDefault : found;
    std::string reason = why;
    std::string shown = defaultText;
    for (;;) {
        const std::string prompt =
            reason.empty() ? kGamePathPrompt : reason + "\n\r" + kGamePathPrompt;
        const auto answer = ui::Dialogs().AskFolder(kGamePathCaption, prompt, shown);
        // Cancel, Esc and the close box: the box's default, as it always was.
        const std::string gamePath =
            WithFinalBackslash(CleanedAnswer(answer ? *answer : defaultText));
        if (!answer || HoldsGame(gamePath)) {
            Record(gamePath);
            return gamePath;
        }
        // Asked again at once, the answer kept to put right.
        reason = kNotTheGameText;
        shown = gamePath.empty() ? defaultText : gamePath;
    }
}

std::string AskGamePathAgain(const std::string& recorded)
{
    if (ui::Dialogs().Quiet()) {
        const std::string found = FoundGame(ModFolder());
        if (found.empty())
            return recorded;
        Record(found);
        return found;
    }
    return AskGamePath("The game folder recorded in \"" + std::string(kInfoFileName) + "\", \"" +
                       recorded +
                       "\", does not hold the game (it has no data\\sfx\\ with the game's sound "
                       "lists): choose it again.");
}

bool RecordFoundGame()
{
    const std::string found = FoundGame(ModFolder());
    if (found.empty())
        return false;
    Record(found);
    return true;
}

std::string RecordGameFolder(const std::string& answer)
{
    // A launcher that quotes by the C runtime's rules doubles the final
    // backslash ("C:\Games\Emperor\\"): one is recorded.
    std::string folder = CleanedAnswer(answer);
    while (folder.size() > 3 && fs::IsDelimiter(folder.back()) &&
           fs::IsDelimiter(folder[folder.size() - 2]))
        folder.pop_back();
    const std::string gamePath = WithFinalBackslash(folder);
    // Such a path names no folder: whether it holds the game cannot be told.
    if (HoldsNoForm(gamePath))
        return "\"" + gamePath + "\": " + kNoFormFolderText;
    if (!HoldsGame(gamePath))
        return "\"" + gamePath + "\": " + kNotTheGameText;
    Record(gamePath);
    return "";
}

} // namespace ks
