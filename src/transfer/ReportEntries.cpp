/*
 * Formats report lines and appends them to the shared ErrorText, so entries stand in the order
 * they were added. StillInGame also counts the file in the caller's outcome.
 */
#include "transfer/ReportEntries.h"

#include "modinfo/TextEncoding.h"
#include "transfer/SharedState.h"
#include "ui/Dialogs.h"

namespace ks {

std::string CouldNotMoveLine(const std::string& entry, const std::string& why)
{
    return "Could not move: \"" + entry + "\". " + why + "\n\r";
}

void AddErrorEntry(const std::string& entry, const std::string& why)
{
    // For an entry that HoldsNoForm flags, kNoFormReason takes the place of the caller's reason.
    ErrorText += CouldNotMoveLine(entry, HoldsNoForm(entry) ? kNoFormReason : why);
}

void AddLeftEntry(const std::string& path, const std::string& why)
{
    ErrorText += "Left in the game: \"" + path + "\": " + why + "\n\r";
}

void StillInGame(const std::string& path, const std::string& couldNot, fs::ErrorCode error,
                 CommandOutcome& outcome)
{
    AddLeftEntry(path, "it could not be " + couldNot + " (" + fs::InOutErrorMessage(error) + "). " +
                           ui::NextStep(error, path));
    ++outcome.filesStillToUndo;
}

} // namespace ks
