#pragma once

// The main window and its three event handlers.

#include "ui/Toolkit.h"

#include <optional>

namespace ks {

struct CommandOutcome;
struct ModFilesInGame;

inline constexpr const char* kApplicationTitle = "Kestrane mod (de)activator";

// The two commands, as the buttons and the command line give them.
enum class Command { Activate, Deactivate };

// How a command ended.
enum class CommandResult {
    Done,                  // it did its work
    DoneWithFilesNotMoved, // it did its work, but reports files it could not move or left
    NothingToDo,           // "Mod is already active!", "Mod is not active!"
    Refused,               // nothing was changed
    StoppedPartWay,        // it changed something, then stopped
    HandedOver,            // started again as administrator, which does the command
};

// The command line's switch for a command ("/activate", "/deactivate").
const char* SwitchOf(Command command);

class TMainForm : public ui::TForm {
public:
    TMainForm();

    ui::TLabel& MainFormPromptMessage;
    ui::TSpeedButton& InstallButton;
    ui::TSpeedButton& UninstallButton;
    ui::TLabel& StatusTextLabel;
    ui::TLabel& StatusLabel;

    // Runs once per run, the first time the window receives the focus.
    void FormActivate();
    void InstallButtonClick();
    void UninstallButtonClick();

    // How the last command ended.
    CommandResult LastResult() const { return lastResult_; }
    // Whether another copy of the program held the folders at start-up: the
    // next command prepares the window first.
    bool WaitsForOtherCopy() const { return waitsForOtherCopy_; }

private:
    // FormActivate's reading of the folders: the state, the game folder.
    void Prepare();
    // Runs a command as its button does, keeping how it ended; an error
    // leaves for the error box, but for a refusal for want of rights, which
    // offers to start the program again as administrator.
    void Run(Command command);
    CommandResult ActivateMod(CommandOutcome& outcome);
    CommandResult DeactivateMod(CommandOutcome& outcome);
    // Shows on StatusLabel whether the game holds the mod now.
    void ShowState();
    CommandResult DeactivateWithoutBackup(const ModFilesInGame& found, CommandOutcome& outcome);
    // For a refusal for want of rights: asks whether to start the program
    // again as administrator; how the command ended then (refused, or
    // handed over), or nothing when there was nothing to offer.
    std::optional<CommandResult> OfferedAdministrator(const fs::EInOutError& error,
                                                      Command command);

    bool activated_ = false;
    bool waitsForOtherCopy_ = false;
    CommandResult lastResult_ = CommandResult::Done;
    // The count of changes to disk before the running command's first
    // step (fs::ChangesMade); nothing until its steps begin.
    std::optional<unsigned long long> firstStep_;
};

// The one main window, created by the entry block.
extern TMainForm* MainForm;

} // namespace ks
