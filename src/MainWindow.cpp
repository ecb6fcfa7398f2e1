// The main window as it is laid out: its place, size, colours and font, its
// controls, and what its events call (MainUnit.cpp).

#include "MainUnit.h"

#include <cstdint>

namespace ks {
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

} // namespace

TMainForm::TMainForm()
    : ui::TForm(MainFormLayout()), MainFormPromptMessage(AddControl<ui::TLabel>(
                                       "MainFormPromptMessage", 65, 40, 338, 13,
                                       "Do you want to activate or deactivate the Kestrane mod?")),
      InstallButton(AddControl<ui::TSpeedButton>("InstallButton", 55, 80, 75, 25, "&Activate")),
      UninstallButton(
          AddControl<ui::TSpeedButton>("UninstallButton", 160, 80, 75, 25, "&Deactivate")),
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

} // namespace ks
