#pragma once

// The window toolkit without windows, for native tests: forms and controls
// keep their state in the toolkit's objects, the screen and the font metric
// are fixed and simple, and the boxes go to a dialog host the test sets up
// (a platform::ScriptedDialogs).
//
// Font metric: a line of text is |height| + 2 pixels high for a negative
// (character) height, `height` pixels for a positive (cell) one; every
// character is lineHeight * 6 / 13 pixels wide (6 for the main window's
// font), and a caption is as wide as its longest line. So the main window's
// font has the text height 13, as on Windows at 96 pixels per inch.
//
// Frame: a form's outer size is its client size plus 6 pixels in width and
// 25 in height (a 292 x 118 client area gives a 298 x 143 window).

#include "platform/Toolkit.h"

namespace ks::ui::headless {

class HeadlessBackend : public Backend {
public:
    // The boxes are shown by `dialogs` (not owned).
    explicit HeadlessBackend(platform::DialogHost& dialogs) : dialogs_(dialogs) {}

    void SetScreenSize(TSize size) { screenSize_ = size; }
    void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }

    // How often Run was called, and with which form last.
    int RunCount() const { return runCount_; }
    TForm* RanForm() const { return ranForm_; }

    int PixelsPerInch() override { return pixelsPerInch_; }
    TSize ScreenSize() override { return screenSize_; }
    TSize TextExtent(const TFont& font, const std::string& text) override;
    TSize OuterSize(const TForm& form) override;

    void FormCreated(TForm&) override {}
    void FormDestroyed(TForm&) override {}
    void FormMoved(TForm&) override {}
    void ControlCreated(TControl&) override {}
    void ControlChanged(TControl&) override {}

    // Records the call; there is no loop to run.
    void Run(TForm& mainForm) override;

    void ShowMessage(const std::string& text) override { dialogs_.ShowMessage(text); }
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultText) override
    {
        return dialogs_.InputBox(caption, prompt, defaultText);
    }
    void ShowError(const std::string& text) override { dialogs_.ShowError(text); }

    static constexpr int kFrameWidth = 6;
    static constexpr int kFrameHeight = 25;

private:
    platform::DialogHost& dialogs_;
    TSize screenSize_{1024, 768};
    int pixelsPerInch_ = 96;
    int runCount_ = 0;
    TForm* ranForm_ = nullptr;
};

} // namespace ks::ui::headless
