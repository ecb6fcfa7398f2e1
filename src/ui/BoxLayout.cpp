#include "ui/BoxLayout.h"

#include <cstdint>

namespace ks::ui {
namespace {

int MulDivRounded(int value, int numerator, int denominator)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

// The input box, in dialog units.
constexpr int kMargin = 8;
constexpr int kPromptWidth = 164;
constexpr int kPromptTop = 8;
constexpr int kPromptLine = 8; // the template's one line of prompt
constexpr int kEditTop = 22;
constexpr int kEditHeight = 14;
constexpr int kButtonsTop = 44;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kInputBoxWidth = 180;
constexpr int kInputBoxHeight = 65;

// The report box, in dialog units.
constexpr int kReportMargin = 7;
constexpr int kReportLeastWidth = 120;
constexpr int kReportLeastHeight = 80;
constexpr int kReportLeastTextHeight = 100;

} // namespace

int DialogX(int units, DialogBaseUnits base)
{
    return MulDivRounded(units, base.x, 4);
}

int DialogY(int units, DialogBaseUnits base)
{
    return MulDivRounded(units, base.y, 8);
}

Box DialogRect(int left, int top, int width, int height, DialogBaseUnits base)
{
    return {DialogX(left, base), DialogY(top, base), DialogX(left + width, base),
            DialogY(top + height, base)};
}

int InputBoxPromptWidth(DialogBaseUnits base)
{
    return DialogRect(kMargin, kPromptTop, kPromptWidth, kPromptLine, base).Width();
}

InputBoxLayout LayOutInputBox(DialogBaseUnits base, int promptHeight)
{
    InputBoxLayout layout;
    layout.prompt = DialogRect(kMargin, kPromptTop, kPromptWidth, kPromptLine, base);
    // Everything below the prompt moves down by as much as it is taller
    // than the template's one line.
    const int grow = promptHeight - layout.prompt.Height();
    layout.prompt.bottom = layout.prompt.top + promptHeight;
    const auto below = [&](int left, int top, int width, int height) {
        Box box = DialogRect(left, top, width, height, base);
        box.top += grow;
        box.bottom += grow;
        return box;
    };
    layout.edit = below(kMargin, kEditTop, kPromptWidth, kEditHeight);
    layout.browse = below(kMargin, kButtonsTop, kButtonWidth, kButtonHeight);
    const int right = kMargin + kPromptWidth;
    layout.cancel = below(right - kButtonWidth, kButtonsTop, kButtonWidth, kButtonHeight);
    layout.ok =
        below(right - kButtonWidth - 4 - kButtonWidth, kButtonsTop, kButtonWidth, kButtonHeight);
    layout.client = {DialogX(kInputBoxWidth, base), DialogY(kInputBoxHeight, base) + grow};
    return layout;
}

ReportBoxLayout LayOutReportBox(TSize client, DialogBaseUnits base, TSize icon, int buttons,
                                int grip)
{
    ReportBoxLayout layout;
    const int marginX = DialogX(kReportMargin, base);
    const int marginY = DialogY(kReportMargin, base);
    const int buttonWidth = DialogX(kButtonWidth, base);
    const int buttonHeight = DialogY(kButtonHeight, base);
    const int buttonTop = client.cy - marginY - buttonHeight;
    int textLeft = marginX;
    if (icon.cx > 0) {
        layout.icon = {marginX, marginY, marginX + icon.cx, marginY + icon.cy};
        textLeft += icon.cx + marginX;
    }
    layout.text = {textLeft, marginY, client.cx - marginX, buttonTop - marginY};
    int left = (client.cx - buttons * buttonWidth - (buttons - 1) * marginX) / 2;
    for (int i = 0; i < buttons; ++i) {
        layout.buttons.push_back({left, buttonTop, left + buttonWidth, buttonTop + buttonHeight});
        left += buttonWidth + marginX;
    }
    layout.grip = {client.cx - grip, client.cy - grip, client.cx, client.cy};
    return layout;
}

TSize ReportBoxLeastSize(DialogBaseUnits base)
{
    return {DialogX(kReportLeastWidth, base), DialogY(kReportLeastHeight, base)};
}

int ReportBoxLeastHeight(DialogBaseUnits base)
{
    return DialogY(kReportLeastTextHeight, base);
}

} // namespace ks::ui
