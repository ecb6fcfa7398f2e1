#pragma once

// The main window and its three event handlers.

#include "ui/Toolkit.h"

namespace ks {

inline constexpr const char* kApplicationTitle = "Kestrane mod (de)activator";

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

private:
    bool activated_ = false;
};

// The one main window, created by the entry block.
extern TMainForm* MainForm;

} // namespace ks
