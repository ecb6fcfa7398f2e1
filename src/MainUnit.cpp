#include "MainUnit.h"

#include "CommandLock.h"
#include "CommandTexts.h"
#include "fs/FileSystem.h"
#include "fs/Retry.h"
#include "modinfo/GameFinder.h"
#include "modinfo/GameFolder.h"
#include "modinfo/ModInfo.h"
#include "transfer/ActivationState.h"
#include "transfer/Checks.h"
#include "transfer/DataFolders.h"
#include "transfer/FolderStamps.h"
#include "transfer/ModFolderPlace.h"
#include "transfer/Outcome.h"
#include "transfer/OwnFiles.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/TakeOut.h"
#include "transfer/Transfer.h"
#include "transfer/WithoutBackup.h"
#include "ui/Dialogs.h"

#include <vector>

namespace ks {

TMainForm* MainForm = nullptr;

namespace {

// "1,204"
std::string WithThousands(int number)
{
    std::string digits = std::to_string(number);
    for (auto at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// The command's closing message: `success`, or the failures; below either,
// a line on the files an earlier, interrupted run had already put in place,
// and `more`.
void Report(const std::string& success, const CommandOutcome& outcome, const std::string& more = "")
{
    std::vector<std::string> lines;
    const int inPlace = outcome.filesInPlace;
    if (inPlace > 0)
        lines.push_back(WithThousands(inPlace) + (inPlace == 1 ? " file was" : " files were") +
                        " already in place: an earlier run had moved them.");
    if (!more.empty())
        lines.push_back(more);
    // The failures end in a line break already.
    std::string text = ErrorText.empty() ? success : kErrorsHeader + ErrorText;
    for (const std::string& line : lines) {
        if (!text.empty() && !text.ends_with("\n\r"))
            text += "\n\r";
        text += line;
    }
    ui::ShowReport(text);
}

// Each command starts afresh: its report holds its own failures only. A
// temporary copy of KSinfo.dat that an interrupted run left holds nothing the
// file does not, and goes.
void StartCommand()
{
    fs::BestEffort(fs::DeleteOneFile(kInfoTempFileName));
    // So does a partial copy an interrupted command left in a game-side
    // folder or the mod folder: a sound copy, or a move between drives.
    std::vector<std::string> folders = {""};
    if (!GamePath.empty())
        for (const char* folder : kSectionFolders)
            folders.push_back(GamePath + folder);
    DeletePartialCopiesIn(folders);
    ErrorText.clear();
}

// The commands work only from a mod folder of its own: one inside a folder
// the program writes into holds the very files the game holds, which are
// then nobody's copies. Says so, changing nothing.
bool ModFolderIsItsOwn()
{
    const auto holder = GameFolderHoldingModFolder();
    if (!holder)
        return true;
    ui::ShowMessage("The mod folder \"" + fs::WorkingFolder() +
                    (holder->isModFolder
                         ? "\" is one of the game's folders"
                         : "\" is inside the game's folder \"" + holder->folder + "\"") +
                    ", where this program puts the mod's files. Nothing was changed.\n\r"
                    "Unpack the mod's archive into a folder of its own (outside the game's "
                    "data folders, for example \"" +
                    GamePath + "Kestrane mod\\\") and start KSActivator.exe there.");
    return false;
}

// Runs some of a command's steps. `firstStep` keeps the count of changes to
// disk from before the command's first steps: an error that stops steps
// after any of them changed something says what to do next (and the command
// stopped part-way, TMainForm::Run tells).
template <typename Steps>
void RunSteps(const std::string& whatNext, std::optional<unsigned long long>& firstStep,
              Steps steps)
{
    if (!firstStep)
        firstStep = fs::ChangesMade();
    try {
        steps();
    } catch (fs::EInOutError& error) {
        if (fs::ChangesMade() != *firstStep)
            error.AddNote(whatNext);
        throw;
    }
}

// The commands move files only into a game folder that is there: without it
// they would put the mod's files into a wrong place and stop half-way.
bool GameFolderIsThere()
{
    const std::string soundFolder = GamePath + kSoundFolder;
    if (!GamePath.empty() && fs::FolderExists(soundFolder))
        return true;
    std::string text =
        "Could not find the game folder \"" + soundFolder + "\". Nothing was changed.";
    // An activation still in that folder is the game's files, saved: the
    // game must come back there before anything else.
    if (GameHoldsActivation())
        text += "\n\rThe mod was activated in \"" + GamePath +
                "\" and its backup of the game's files is still there: put the game back where it "
                "was (its data\\sfx\\ folder with the game's sound lists, in \"" +
                GamePath +
                "\") and press Deactivate. Then the game can move: this program asks for its new "
                "folder at the next start.";
    else
        text += "\n\rTo choose the game folder again, start this program again: it asks where "
                "the game is.";
    ui::ShowMessage(text);
    return false;
}

// Takes an activation out of the game: the files the record holds (for a
// backup an older version made, those KSinfo.dat lists), then the game's own
// files go back. What could not be undone yet is counted in
// the outcome's filesStillToUndo.
void TakeActivationOut(const std::optional<Record>& record, const ModInfo& info,
                       CommandOutcome& outcome, FolderStamps& listings)
{
    FinishUnfinishedBackup();
    // An older version's files back in the mod folder already (its
    // activation was interrupted) are no failure.
    if (record)
        MoveRecordedFilesOut(*record, outcome, listings);
    else
        MoveModFilesOut(info, outcome, FileBackInMod::Counts);
    RestoreSoundLists(record, outcome);
}

const std::string kDeactivateAgain =
    "The deactivation stopped part-way. Press Deactivate again once the cause is gone.";

// Runs a deactivation's take-out, and records "Unactive" once nothing of it
// is left to undo. False, with the report shown, while something is (a file
// of the mod's still in the game, or a game file that was not put back): the
// mod stays active, and a backup stays for the next try.
template <typename TakeOut>
bool TookAllOut(std::optional<unsigned long long>& firstStep, CommandOutcome& outcome,
                TakeOut takeOut)
{
    RunSteps(kDeactivateAgain, firstStep, [&] {
        takeOut();
        if (outcome.filesStillToUndo == 0)
            SetInfoValue(kStatusKey, kUnactive);
    });
    if (outcome.filesStillToUndo == 0)
        return true;
    Report("", outcome, "The mod is not fully deactivated yet. " + kDeactivateAgain);
    return false;
}

// Each path on a line of its own, as the boxes list files.
std::string PathLines(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += "\n\r" + path;
    return text;
}

// "KSinfo.dat" as Deactivate reads it; one that cannot be read (gone, held
// by an editor) stops it before it changes anything, as its checks do.
// (Activate shows the error alone, as it always has.)
ModInfo ReadModInfoFor(const char* button)
{
    try {
        return ReadModInfo();
    } catch (fs::EInOutError& error) {
        error.AddNote(std::string("Nothing was changed: press ") + button +
                      " again once that is done.");
        throw;
    }
}

// A command that did its work: with files it reports (not moved, or left
// where they are) it did not do all of it.
CommandResult DoneResult()
{
    return ErrorText.empty() ? CommandResult::Done : CommandResult::DoneWithFilesNotMoved;
}

// The text for a backup folder that could not be removed yet; `button`
// removes it.
std::string BackupStaysText(const char* button)
{
    return "The backup folder \"" + GamePath + kBackupFolder +
           "\" could not be removed yet. It holds only copies of the game's files: press " +
           button + " again to remove it.";
}

} // namespace

void TMainForm::FormActivate()
{
    // The start-up reads and writes files as a command does.
    fs::BeginRetryBudget();
    ErrorText.clear();
    SetTop((ui::Screen.Height() - Height()) / 2);
    SetLeft((ui::Screen.Width() - Width()) / 2);
    MainFormPromptMessage.SetCaption("Do you want to activate or \n\rdeactivate the Kestrane mod?");
    Prepare();
}

void TMainForm::Prepare()
{
    // Another copy at work in the folders: the first command of this window
    // prepares it instead.
    CommandLock lock("press Activate or Deactivate.");
    // False once another copy is found at work: nothing more is read then.
    const auto took = [&](const std::string& gamePath) {
        waitsForOtherCopy_ = !lock.Take(gamePath);
        return !waitsForOtherCopy_;
    };
    // The game folder is resolved only here: after an error the commands
    // have none for the rest of the run.
    try {
        if (!took(""))
            return;
        const bool active = IsModActive();
        StatusLabel.SetCaption(active ? kActive : kUnactive);
        const bool recorded = GamePathRecorded();
        GamePath = GetGamePath();
        if (!took(GamePath)) {
            GamePath.clear();
            return;
        }
        // A recorded folder that does not hold the game (moved, installed
        // elsewhere, a wrong answer) is asked again; not while an activation
        // is still in it, which only that folder can take back out.
        if (recorded && !HoldsGame(GamePath) && !GameHoldsActivation()) {
            GamePath = AskGamePathAgain(GamePath);
            if (!took(GamePath)) {
                GamePath.clear();
                return;
            }
        }
        // The game holds an activation "KSinfo.dat" does not show (a new
        // version of the mod was unpacked over it, say): the mod is active
        // for the player.
        if (!active)
            ShowState();
    } catch (fs::EInOutError& error) {
        error.AddNote("Close this window, put that right and start KSActivator.exe again: until "
                      "then Activate and Deactivate cannot find the game.");
        throw;
    }
}

const char* SwitchOf(Command command)
{
    return command == Command::Activate ? "/activate" : "/deactivate";
}

void TMainForm::InstallButtonClick()
{
    Run(Command::Activate);
}

void TMainForm::UninstallButtonClick()
{
    Run(Command::Deactivate);
}

void TMainForm::ShowState()
{
    std::optional<ModInfo> info;
    try {
        info = ReadModInfo();
    } catch (const fs::EInOutError&) {
    }
    // A mod folder inside the game's folders is refused by both commands:
    // what the game holds tells nothing of it, and line 1 is what stands.
    bool misplaced = false;
    try {
        misplaced = GameFolderHoldingModFolder().has_value();
    } catch (const fs::EInOutError&) {
    }
    const bool active =
        (info && info->IsActive()) ||
        (!misplaced && (GameHoldsActivation() || (info && GameHoldsModFilesWithoutBackup(*info))));
    StatusLabel.SetCaption(active ? kActive : kUnactive);
}

void TMainForm::Run(Command command)
{
    // What this command may wait for files held for a moment, afresh.
    fs::BeginRetryBudget();
    CommandOutcome outcome;
    firstStep_.reset();
    // Until the command answers, or an error ends it: a refusal while no
    // step of it changed anything, stopped part-way once one did.
    lastResult_ = CommandResult::Refused;
    // The command holds its folders until its last box is closed.
    CommandLock lock(std::string("press ") +
                     (command == Command::Activate ? "Activate" : "Deactivate") + " again.");
    if (!lock.Take(GamePath))
        return;
    if (waitsForOtherCopy_) {
        Prepare();
        if (waitsForOtherCopy_)
            return;
    }
    try {
        lastResult_ = command == Command::Activate ? ActivateMod(outcome) : DeactivateMod(outcome);
    } catch (fs::EInOutError& error) {
        if (firstStep_ && fs::ChangesMade() != *firstStep_) {
            lastResult_ = CommandResult::StoppedPartWay;
            // The window shows what the game holds now.
            ShowState();
        } else if (const auto offered = OfferedAdministrator(error, command)) {
            lastResult_ = *offered;
            return;
        }
        throw;
    }
}

std::optional<CommandResult> TMainForm::OfferedAdministrator(const fs::EInOutError& error,
                                                             Command command)
{
    // Windows lets only an administrator change a game under "Program Files",
    // say; a read-only file or one held open is another matter.
    if (!RefusedForWantOfRights(error) || ui::Application.CurrentBackend().RunningAsAdministrator())
        return std::nullopt;
    const char* button = command == Command::Activate ? "Activate" : "Deactivate";
    // The error without its notes: what to press next is the question.
    fs::EInOutError refusal(error.Code(), error.what());
    refusal.SetFileName(error.FileName());
    if (!ui::Dialogs().AskYesNo(ui::ErrorBoxText(refusal) +
                                    "\n\rWindows lets only an administrator change the game's "
                                    "files. Start this program again as administrator and " +
                                    button + "? (No changes nothing.)",
                                ui::BoxIcon::Error))
        return CommandResult::Refused; // No: nothing was changed, and the player knows why
    // The program started as administrator takes the folders over.
    ReleaseCommandLocks();
    if (!ui::Application.CurrentBackend().StartAsAdministrator(SwitchOf(command))) {
        ui::ShowMessage("The program was not started as administrator. Nothing was changed.");
        return CommandResult::Refused;
    }
    Close();
    return CommandResult::HandedOver;
}

CommandResult TMainForm::ActivateMod(CommandOutcome& outcome)
{
    if (!ModFolderIsItsOwn())
        return CommandResult::Refused;
    StartCommand();
    if (!GameFolderIsThere())
        return CommandResult::Refused;
    const ModInfo info = ReadModInfo();
    // A deactivation that stopped part-way may have taken files out
    // already: the mod is active only while all of it is in.
    if (info.IsActive() && ActivationIsWhole(info.listed)) {
        ui::ShowMessage(kAlreadyActiveText);
        return CommandResult::NothingToDo;
    }
    if (GameHoldsModFilesWithoutBackup(info)) {
        ui::ShowMessage("The game folder \"" + GamePath +
                        "\" holds files of the mod's from an earlier activation whose backup "
                        "folder \"" +
                        kBackupFolder +
                        "\" is gone. Nothing was changed.\n\rPress Deactivate first to take "
                        "them out, then Activate.");
        return CommandResult::Refused;
    }
    // An activation the game still holds (of an earlier version of the mod,
    // of this one interrupted, or one an older version of this program made
    // without a record) is taken out first: the result is as if it had been
    // deactivated and this one activated.
    const bool takeOut = BackupFolderExists();
    const auto earlier = takeOut ? ReadRecord() : std::nullopt;
    // One listing of each folder for the whole command (FolderStamps.h).
    FolderStamps listings;
    if (takeOut)
        CheckBeforeDeactivating(earlier, info.listed, listings, "Activate");
    CheckBeforeActivating(info.listed, listings);
    const std::string again = "The activation stopped part-way. Press Activate again once the "
                              "cause is gone, or Deactivate to undo it.";
    if (takeOut) {
        RunSteps(again, firstStep_, [&] { TakeActivationOut(earlier, info, outcome, listings); });
        if (outcome.filesStillToUndo > 0) {
            Report("", outcome,
                   "The mod's earlier activation is not fully taken out of the game yet. "
                   "Press Activate again once the cause is gone.");
            return CommandResult::StoppedPartWay;
        }
        if (!RemoveSoundBackup()) {
            Report("", outcome, BackupStaysText("Activate"));
            return CommandResult::StoppedPartWay;
        }
    }
    RunSteps(again, firstStep_, [&] {
        BackupSoundLists(info.listed, listings);
        MoveModFilesIn(info, outcome, listings);
        SetInfoValue(kStatusKey, kActive);
    });
    StatusLabel.SetCaption(kActive);
    Report(kActivatedText, outcome);
    return DoneResult();
}

CommandResult TMainForm::DeactivateWithoutBackup(const ModFilesInGame& found,
                                                 CommandOutcome& outcome)
{
    CheckBeforeTakingOut(found);
    const std::string gone = "The backup folder \"" + GamePath + kBackupFolder +
                             "\", which the activation made, is gone: what the game had before "
                             "cannot be told from it.";
    bool moveBack = false;
    if (!found.onlyInGame.empty()) {
        std::string names;
        for (const auto& lone : found.onlyInGame)
            names += "\n\r" + lone.inGame;
        moveBack = ui::Dialogs().AskYesNo(
            gone + "\n\rThese files that \"" + kInfoFileName +
                "\" lists are in the game, and the mod folder has none of them:" + names +
                "\n\rMove them back into the mod folder? Answer No if they are the game's own: "
                "they then stay in the game.",
            ui::BoxIcon::None);
    }
    if (!TookAllOut(firstStep_, outcome, [&] { TakeOutWithoutBackup(found, moveBack, outcome); }))
        return CommandResult::StoppedPartWay;
    std::string more =
        gone + " The mod's files that were the same as the mod folder's were taken out.";
    if (!found.soundsLost.empty())
        more += "\n\rThe game's own versions of these sound files, where it had any, were saved in "
                "that folder and could not be put back:" +
                PathLines(found.soundsLost);
    if (!found.listsKept.empty())
        more += "\n\rThe game's own versions of these sound lists were saved there too: the game "
                "keeps the mod's versions, which it needs to run." +
                PathLines(found.listsKept);
    if (!found.soundsLost.empty() || !found.listsKept.empty())
        more += "\n\rRepair or reinstall the game to get its own files back (for a game from a "
                "store: verify its files).";
    StatusLabel.SetCaption(kUnactive);
    Report(kDeactivatedText, outcome, more);
    return DoneResult();
}

CommandResult TMainForm::DeactivateMod(CommandOutcome& outcome)
{
    if (!ModFolderIsItsOwn())
        return CommandResult::Refused;
    StartCommand();
    if (!GameFolderIsThere())
        return CommandResult::Refused;
    const ModInfo info = ReadModInfoFor("Deactivate");
    // An activation that stopped part-way is undone too: its backup folder
    // tells that it was started.
    if (!ActivationNotUndone()) {
        // The backup folder was deleted while the mod's files are in the
        // game: what is provably the mod's goes.
        const ModFilesInGame found = FindModFilesInGame(info.listed);
        if (found.HoldsMovedFiles(info.IsActive()))
            return DeactivateWithoutBackup(found, outcome);
        if (!info.IsActive()) {
            ui::ShowMessage(kNotActiveText);
            return CommandResult::NothingToDo;
        }
        // Nothing of the mod's is in the game, and its files are in the mod
        // folder (the backup folder was deleted after they came out, or a
        // Deactivate without it died before its end; the mod's copies of the
        // game's sound lists stay): only the game's folders left empty and
        // the state are left to tidy.
        if (ModFolderHoldsListedFiles(info.listed)) {
            CheckBeforeTakingOut(found);
            RemoveGameFolders();
            SetInfoValue(kStatusKey, kUnactive);
            StatusLabel.SetCaption(kUnactive);
            Report(kDeactivatedText, outcome);
            return DoneResult();
        }
        // Another game folder on line 2, say: the files are where the mod
        // was activated, and this game is left alone.
        ui::ShowMessage(
            "The game folder \"" + GamePath + "\" holds nothing of the mod's: it has no \"" +
            kBackupFolder +
            "\" folder, which every activation makes. Nothing was changed.\n\r"
            "If the mod was activated in another game folder, put that folder on line 2 of \"" +
            kInfoFileName + "\" and start this program again.");
        return CommandResult::Refused;
    }
    const auto record = ReadRecord();
    FolderStamps listings;
    CheckBeforeDeactivating(record, info.listed, listings);
    if (!TookAllOut(firstStep_, outcome,
                    [&] { TakeActivationOut(record, info, outcome, listings); }))
        return CommandResult::StoppedPartWay;
    // An activation whose backup folder the player deleted may have left
    // files of the mod's that this record does not hold, which the mod
    // folder now proves to be the mod's (the version they came with unpacked
    // again), unless they are the game's own with the mod's bytes: the
    // player is asked. They are asked about here, and only they go: a
    // Deactivate without a backup folder would take the game's sound files
    // that have the mod's bytes as well. The backup folder goes only after
    // them: a death in between, or files the player keeps, leave a Deactivate
    // by the record, which asks again (and the mod shown active, as a new
    // start shows it while the backup folder is there).
    const std::vector<std::string> leftBehind =
        record ? SameFilesNotRecorded(info.listed, *record) : std::vector<std::string>();
    if (!leftBehind.empty()) {
        if (ui::Dialogs().AskYesNo(
                "These files in the game have the very bytes of the mod folder's files, but this "
                "activation did not put them there: an earlier activation whose backup folder "
                "was deleted may have left them." +
                    PathLines(leftBehind) +
                    "\n\rTake them out of the game? The mod folder keeps the same files. Answer "
                    "No if they are the game's own: they then stay in the game.",
                ui::BoxIcon::None)) {
            ModFilesInGame left;
            left.same = leftBehind;
            if (!TookAllOut(firstStep_, outcome,
                            [&] { TakeOutWithoutBackup(left, false, outcome); }))
                return CommandResult::StoppedPartWay;
        } else {
            // What the backup folder held is back: it stays for the files
            // alone. (Kept whole if its record cannot be replaced, read-only
            // say: a later Deactivate by it still asks.)
            try {
                EmptyBackupFolder();
            } catch (const fs::EInOutError&) {
            }
            StatusLabel.SetCaption(kActive);
            Report(kDeactivatedText, outcome,
                   "These files stay in the game:" + PathLines(leftBehind) +
                       "\n\rThe backup folder \"" + GamePath + kBackupFolder +
                       "\" stays with them, so that Deactivate asks about them again. Until "
                       "then the mod shows as active.");
            return CommandResult::DoneWithFilesNotMoved;
        }
    }
    const std::string more = RemoveSoundBackup() ? "" : BackupStaysText("Deactivate");
    StatusLabel.SetCaption(kUnactive);
    Report(kDeactivatedText, outcome, more);
    return DoneResult();
}

} // namespace ks
