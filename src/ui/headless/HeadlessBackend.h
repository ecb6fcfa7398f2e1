#pragma once

// The window toolkit without windows, for native tests: forms and controls
// keep their state in the toolkit's objects, the screen and the font metric
// are fixed and simple, and the boxes are recorded by ScriptedDialogs. A test
// puts it in use for its own life with a Session.
//
// Font metric: a line of text is |height| + 2 pixels high for a negative
// (character) height, `height` pixels for a positive (cell) one; every
// character is lineHeight * 6 / 13 pixels wide (6 for the main window's
// font), and a caption is as wide as its longest line. So the main window's
// font has the text height 13, as on Windows at 96 pixels per inch.
//
// Frame: a form's outer size is its client size plus 6 pixels in width and
// 25 in height (a 292 x 118 client area gives a 298 x 143 window).
//
// While an event handler runs, KeepResponding stands for the message loop
// between the file system's operations: a test delivers clicks and closes
// there (whileBusy), as a player's would arrive during a long command.
//
// Message box: its text in the main window's font scaled to the pixel
// density, not bold, each line wrapped at half the screen's width; caption
// bar, margins and button take kMessageBoxChrome pixels more. It fits when
// it is no taller than the screen and no word is wider than half of it.

#include "ui/Toolkit.h"
#include "ui/headless/ScriptedDialogs.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace ks::ui::headless {

class HeadlessBackend : public Backend {
public:
    // The boxes are shown by `dialogs` (not owned), as this backend chose
    // them.
    explicit HeadlessBackend(ui::headless::ScriptedDialogs& dialogs) : dialogs_(dialogs) {}

    void SetScreenSize(TSize size) { screenSize_ = size; }
    void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }

    // Whether the program is to pass for one run as administrator, and
    // whether a restart as administrator starts.
    void SetRunningAsAdministrator(bool elevated) { elevated_ = elevated; }
    void SetRestartStarts(bool starts) { restartStarts_ = starts; }
    // The command lines of the restarts as administrator asked for.
    const std::vector<std::string>& Restarts() const { return restarts_; }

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
    // As the form's window takes WM_CLOSE: it closes now, or once the event
    // handler running has ended.
    void CloseForm(TForm& form) override;
    // The forms closed, in order, and for each how many boxes had been
    // shown by then (ScriptedDialogs::Shown).
    const std::vector<TForm*>& Closed() const { return closed_; }
    const std::vector<std::size_t>& BoxesShownBeforeClose() const { return boxesBeforeClose_; }
    void ControlCreated(TControl&) override {}
    void ControlChanged(TControl&) override {}
    void FormRescaled(TForm&) override { ++rescales_; }
    int RescaleCount() const { return rescales_; }

    // Records the call; there is no loop to run.
    void Run(TForm& mainForm) override;

    // Counts the call and calls whileBusy, if set.
    void KeepResponding() override;
    std::function<void()> whileBusy;
    int ResponseCount() const { return responses_; }

    void DoShowMessage(const std::string& text, BoxIcon icon) override
    {
        dialogs_.RecordMessage(text, icon);
    }
    void DoShowReport(const std::string& text, BoxIcon icon) override
    {
        dialogs_.RecordReport(text, icon);
    }
    std::string DoInputBox(const std::string& caption, const std::string& prompt,
                           const std::string& defaultText) override
    {
        return dialogs_.AnswerInputBox(caption, prompt, defaultText);
    }
    std::optional<std::string> DoAskFolder(const std::string& caption, const std::string& prompt,
                                           const std::string& text) override
    {
        return dialogs_.AnswerFolderBox(caption, prompt, text);
    }
    bool MessageFitsOnScreen(const std::string& text) override;
    bool DoAskYesNo(const std::string& text, BoxIcon icon) override
    {
        return dialogs_.AnswerQuestion(text, icon);
    }

    bool RunningAsAdministrator() override { return elevated_; }
    bool StartAsAdministrator(const std::string& arguments) override
    {
        restarts_.push_back(arguments);
        return restartStarts_;
    }
    int WaitForAdministrator() override { return restarts_.empty() ? -1 : 0; }

private:
    static constexpr int kFrameWidth = 6;
    static constexpr int kFrameHeight = 25;
    static constexpr int kMessageBoxChrome = 100;

    ui::headless::ScriptedDialogs& dialogs_;
    TSize screenSize_{1024, 768};
    int pixelsPerInch_ = 96;
    int runCount_ = 0;
    TForm* ranForm_ = nullptr;
    bool elevated_ = false;
    bool restartStarts_ = true;
    std::vector<std::string> restarts_;
    std::vector<TForm*> closed_;
    std::vector<std::size_t> boxesBeforeClose_;
    int responses_ = 0;
    int rescales_ = 0;
};

// The headless toolkit in use for as long as this lives: its backend is the
// application's (TApplication::Initialize), and Terminate ends it. Forms
// made outside the application must go first.
class Session {
public:
    Session() { Application.Initialize(backend); }
    ~Session() { Application.Terminate(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ScriptedDialogs dialogs;
    HeadlessBackend backend{dialogs};
};

} // namespace ks::ui::headless
