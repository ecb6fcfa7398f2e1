#include "MainUnit.h"

#include "modinfo/ModInfo.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "transfer/SharedState.h"
#include "transfer/SoundLists.h"
#include "transfer/Transfer.h"

namespace ks {

TMainForm* MainForm = nullptr;

namespace {

constexpr std::uint32_t kGold = 0x3399CC; // red 204, green 153, blue 51

ui::TFormLayout MainFormLayout()
{
    ui::TFormLayout layout;
    layout.caption = kApplicationTitle;
    layout.left = 489;
    layout.top = 419;
    layout.clientWidth = 292;
    layout.clientHeight = 118;
    layout.color = ui::clBlack;
    layout.font = {"MS Sans Serif", -11, true, kGold};
    return layout;
}

// A report can list thousands of entries (a mod unpacked into the wrong
// folder): past a screenful it goes into a scrollable box of its own.
void ReportErrors()
{
    platform::ShowReport("The following errors occured: \n\r" + ErrorText);
}

// The commands move files only into a game folder that is there: without it
// they would put the mod's files into a wrong place and stop half-way.
bool GameFolderIsThere()
{
    const std::string soundFolder = GamePath + kSoundFolder;
    if (!GamePath.empty() && platform::FolderExists(soundFolder))
        return true;
    platform::ShowMessage("Could not find the game folder \"" + soundFolder +
                          "\". Nothing was changed.\n\rTo choose the game folder again, put \"" +
                          kEmptyGamePath + "\" on line 2 of \"" + kInfoFileName +
                          "\" and start this program again.");
    return false;
}

} // namespace

TMainForm::TMainForm()
    : ui::TForm(MainFormLayout()), MainFormPromptMessage(AddControl<ui::TLabel>(
                                       "MainFormPromptMessage", 65, 40, 338, 13,
                                       "Do you want to activate or deactivate the Kestrane mod?")),
      InstallButton(AddControl<ui::TSpeedButton>("InstallButton", 55, 80, 75, 25, "Activate")),
      UninstallButton(
          AddControl<ui::TSpeedButton>("UninstallButton", 160, 80, 75, 25, "Deactivate")),
      StatusTextLabel(
          AddControl<ui::TLabel>("StatusTextLabel", 75, 10, 136, 13, "The mod appears to be:")),
      StatusLabel(AddControl<ui::TLabel>("StatusLabel", 125, 25, 41, 13, "...ctive"))
{
    OnActivate = [this] {
        // Only the first activation of the run prepares the window: coming
        // back from a dialog or another program changes nothing.
        if (activated_)
            return;
        activated_ = true;
        FormActivate();
    };
    InstallButton.OnClick = [this] { InstallButtonClick(); };
    UninstallButton.OnClick = [this] { UninstallButtonClick(); };
}

void TMainForm::FormActivate()
{
    ErrorText.clear();
    SetTop((ui::Screen.Height() - Height()) / 2);
    SetLeft((ui::Screen.Width() - Width()) / 2);
    MainFormPromptMessage.SetCaption("Do you want to activate or \n\rdeactivate the Kestrane mod?");
    // The game folder is resolved only here: after an error the commands
    // have none for the rest of the run.
    try {
        StatusLabel.SetCaption(IsModActive() ? kActive : kUnactive);
        GamePath = GetGamePath();
    } catch (EInOutError& error) {
        error.AddNote("Close this window, put that right and start KSActivator.exe again: until "
                      "then Activate and Deactivate cannot find the game.");
        throw;
    }
}

void TMainForm::InstallButtonClick()
{
    ErrorText.clear();
    if (!GameFolderIsThere())
        return;
    if (ReadIsModActive()) {
        platform::ShowMessage("Mod is already active!");
        return;
    }
    BackupSoundLists();
    MoveModFilesIn();
    SetInfoValue(kStatusKey, kActive);
    MainForm->StatusLabel.SetCaption(kActive);
    if (ErrorText.empty())
        platform::ShowMessage("Mod activated succesfully!");
    else
        ReportErrors();
}

void TMainForm::UninstallButtonClick()
{
    ErrorText.clear();
    if (!GameFolderIsThere())
        return;
    if (!ReadIsModActive()) {
        platform::ShowMessage("Mod is not active!");
        return;
    }
    MoveModFilesOut();
    RestoreSoundLists();
    SetInfoValue(kStatusKey, kUnactive);
    MainForm->StatusLabel.SetCaption(kUnactive);
    if (ErrorText.empty())
        platform::ShowMessage("Mod deactivated!");
    else
        ReportErrors();
}

} // namespace ks
