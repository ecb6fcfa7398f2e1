#include "transfer/Transfer.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"
#include "transfer/DataFolders.h"
#include "transfer/Entries.h"
#include "transfer/FolderStamps.h"
#include "transfer/GameFileStanding.h"
#include "transfer/OwnFiles.h"
#include "transfer/ReportEntries.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/TakeOut.h"
#include "ui/Dialogs.h"

#include <algorithm>
#include <string>

namespace ks {
namespace {

// Why the move of `source` failed with `error`, in the player's words. A file
// that is there is never said to be missing.
std::string WhyNotMoved(const std::string& source, const std::string& target, fs::ErrorCode error)
{
    if (!fs::FileExists(source))
        return kFileNotFound;
    if (error == fs::kErrorAlreadyExists)
        return "A file of that name is already where it goes!";
    // A listed name with a folder in it ("maps\\x.bld") that is not there.
    if (error == fs::kErrorPathNotFound && !fs::FolderOf(target).empty() &&
        !fs::FolderExists(fs::FolderOf(target)))
        return "There is no folder \"" + fs::FolderOf(target) +
               "\" for it to go into: the game has no such folder.";
    const std::string next = ui::NextStep(error, source);
    return fs::InOutErrorMessage(error) + "!" + (next.empty() ? "" : " " + next);
}

// Reads the next line into CurrentLine; false, reading nothing, at the end of
// the file, so that a section whose marker never comes ends there and every
// later section finds the end at once.
bool ReadNextLine()
{
    if (InfoFile.Eof())
        return false;
    InfoFile.ReadLine(CurrentLine);
    return true;
}

// An empty entry names no file, so its move fails like that of a missing one;
// deciding that here keeps a game-side folder (prefix + "") out of the move.
void MoveEntry(const std::string& sourcePrefix, const std::string& targetPrefix,
               const std::string& entry, CommandOutcome& outcome, const WalkTerms& terms)
{
    if (!NamesAFile(entry)) {
        AddErrorEntry(entry);
        return;
    }
    const std::string source = sourcePrefix + entry;
    const std::string target = targetPrefix + entry;
    // A move would take a whole folder into the game, where nothing records
    // what it held.
    if (sourcePrefix.empty() && (terms.modFolder != nullptr ? terms.modFolder->FolderExists(source)
                                                            : fs::FolderExists(source))) {
        AddErrorEntry(entry, "It is a folder: only files can be listed!");
        return;
    }
    const fs::ErrorCode moved = fs::MoveOneFile(source, target, kPartialName);
    if (moved == fs::kErrorSuccess)
        return;
    if (terms.backInMod == FileBackInMod::Counts && !fs::FileExists(source) &&
        fs::FileExists(target)) {
        ++outcome.filesInPlace;
        return;
    }
    // Taking out what an older version put in (it kept no record): where the
    // mod folder has the file again (the mod was unpacked anew), the game's
    // copy with the same bytes is the mod's, and it goes.
    if (targetPrefix.empty() && moved == fs::kErrorAlreadyExists && fs::FileExists(source)) {
        if (StandingOf(target, ModsFile{source}) == InGame::ModsCopy)
            DeleteModFileFromGame(source, outcome);
        else
            AddLeftEntry(source, "the mod folder has another file of that name, so this one may "
                                 "be the game's own or an earlier version of the mod's. It stays: "
                                 "delete it yourself if it is the mod's.");
        return;
    }
    AddErrorEntry(entry, WhyNotMoved(source, target, moved));
    // A file of the mod's that could not leave the game (a full disk on the
    // way back): the mod stays active until it has.
    if (targetPrefix.empty() && fs::FileExists(source))
        ++outcome.filesStillToUndo;
}

// Closes InfoFile on the way out of a transfer, an error included: the
// cursor points into the command's read of "KSinfo.dat", which it must not
// outlive.
class InfoFileRelease {
public:
    InfoFileRelease() = default;
    InfoFileRelease(const InfoFileRelease&) = delete;
    InfoFileRelease& operator=(const InfoFileRelease&) = delete;
    ~InfoFileRelease() { InfoFile.Close(); }
};

// Walks the sound section to its marker. An empty entry names no file; an
// unsafe one is reported; `act` gets each of the others.
template <typename Action> void WalkSoundSection(Action act)
{
    while (ReadNextLine() && CurrentLine != kSections[kSoundSection].endMarker) {
        if (CurrentLine.empty())
            continue;
        if (IsSafeEntry(CurrentLine))
            act(CurrentLine);
        else
            AddErrorEntry(CurrentLine);
    }
}

} // namespace

void MoveSectionFiles(const std::string& SourcePrefix, const std::string& TargetPrefix,
                      const std::string& EndMarker, CommandOutcome& outcome, const WalkTerms& terms)
{
    while (ReadNextLine() && CurrentLine != EndMarker)
        MoveEntry(SourcePrefix, TargetPrefix, CurrentLine, outcome, terms);
}

void MoveStringFiles(const std::string& SourcePrefix, const std::string& TargetPrefix,
                     CommandOutcome& outcome, const WalkTerms& terms)
{
    // Made whatever the direction; on the way out RemoveGameFolders removes
    // it again when it is left empty.
    fs::BestEffort(MakeGameFolder(GamePath + kStringsFolder));
    // The end test comes before the read: a line break after the last entry
    // gives no extra, empty entry.
    while (!InfoFile.Eof()) {
        InfoFile.ReadLine(CurrentLine);
        MoveEntry(SourcePrefix, TargetPrefix, CurrentLine, outcome, terms);
    }
}

void CopySoundFiles()
{
    WalkSoundSection([](const std::string& entry) {
        // A name too long for Windows names no file of the mod's: it counts
        // as missing, like any sound file the mod does not have.
        if (fs::FitsPathLimit(entry))
            CopyIntoPlace(entry, GamePath + kSoundFolder + entry,
                          GamePath + kSoundFolder + kPartialName, CopyAs::Text);
    });
}

void DeleteSoundFiles(CommandOutcome& outcome)
{
    // Which of the game's files the mod's copies replaced is known only from
    // the backup record.
    const auto saved = SavedCopies();
    // A partial copy that an interrupted command left.
    DeletePartialCopiesIn({GamePath + kSoundFolder});
    WalkSoundSection([&](const std::string& entry) {
        const std::string target = GamePath + kSoundFolder + entry;
        // Only the mod's own copy is ever taken out: a file with other bytes is
        // the game's (put back already, or never replaced), or someone
        // changed it since, and it stays.
        if (StandingOf(target, ModsTextCopy{entry}) != InGame::ModsCopy)
            return;
        if (!saved) {
            AddLeftEntry(target, "the backup of the game's files (\"" + GamePath + kBackupFolder +
                                     "\") is missing, so this may be the game's own file.");
            return;
        }
        if (!fs::FitsPathLimit(SavedCopyOf(entry))) {
            AddLeftEntry(target,
                         "its backup path \"" + SavedCopyOf(entry) + "\" is too long for Windows.");
            return;
        }
        // The game's own file is put back over the copy by RestoreSoundLists.
        const std::string name = ResolvedEntry(entry);
        if (std::any_of(saved->begin(), saved->end(), [&](const std::string& savedName) {
                return fs::SameFileName(savedName, name);
            }))
            return;
        DeleteModFileFromGame(target, outcome);
    });
}

namespace {

enum class Direction { In, Out };

// Walks every section of InfoFile in the order of the file, each by its kind:
// moved into its game folder or out of it, or copied in and the copies
// deleted again.
void WalkSections(Direction direction, CommandOutcome& outcome, const WalkTerms& terms)
{
    for (const Section& section : kSections) {
        if (section.kind == SectionKind::Copied) {
            if (direction == Direction::In)
                CopySoundFiles();
            else
                DeleteSoundFiles(outcome);
            continue;
        }
        const bool in = direction == Direction::In;
        const std::string game = GamePath + section.folder;
        const std::string source = in ? "" : game;
        const std::string target = in ? game : "";
        if (section.endMarker != nullptr)
            MoveSectionFiles(source, target, section.endMarker, outcome, terms);
        else // on the way in, it looks each listed name up itself
            MoveStringFiles(source, target, outcome, in ? WalkTerms() : terms);
    }
}

} // namespace

void MoveModFilesIn(const ModInfo& info, CommandOutcome& outcome, FolderStamps& listings)
{
    const InfoFileRelease release;
    InfoFile = InfoCursor(info);
    CreateGameFolders();
    WalkSections(Direction::In, outcome, {FileBackInMod::Fails, &listings});
}

void MoveModFilesOut(const ModInfo& info, CommandOutcome& outcome, FileBackInMod backInMod)
{
    const InfoFileRelease release;
    InfoFile = InfoCursor(info);
    WalkSections(Direction::Out, outcome, {backInMod, nullptr});
    RemoveGameFolders();
}

} // namespace ks
