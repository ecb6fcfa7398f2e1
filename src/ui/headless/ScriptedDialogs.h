#pragma once

// Dialogs for tests: every box shown is recorded, and the input box answers
// from a script the test sets up.

#include "ui/Dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ks::ui::headless {

struct ShownDialog {
    enum class Kind { Message, Report, Input, Error };
    Kind kind;
    std::string caption; // the input box's caption; empty for the others
    std::string text;    // the message, report, error text or input prompt
    std::string defaultText;
};

class ScriptedDialogs : public DialogHost {
public:
    // Installs itself as the dialog host; the destructor uninstalls it.
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next input box is answered with "OK" and this text.
    void AnswerInput(const std::string& text) { answers_.emplace_back(text); }
    // The next input box is cancelled.
    void CancelInput() { answers_.emplace_back(std::nullopt); }

    const std::vector<ShownDialog>& Shown() const { return shown_; }
    // The texts of the message, report and error boxes shown, in order.
    std::vector<std::string> Messages() const;
    void Clear() { shown_.clear(); }

    // Public, so that the headless backend hands the boxes on as it chose
    // them. There is no screen here: every message fits.
    void DoShowMessage(const std::string& text) override;
    void DoShowReport(const std::string& text) override;
    std::string DoInputBox(const std::string& caption, const std::string& prompt,
                           const std::string& defaultText) override;
    void DoShowError(const std::string& text) override;
    bool MessageFitsOnScreen(const std::string&) override { return true; }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<ShownDialog> shown_;
};

} // namespace ks::ui::headless
