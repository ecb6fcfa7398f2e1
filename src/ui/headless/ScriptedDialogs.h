#pragma once

// The boxes of the headless backend: every box shown is recorded, and the
// input box answers from a script the test sets up.

#include "ui/Dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ks::ui::headless {

struct ShownDialog {
    enum class Kind {
        Message,
        Report,
        Input,
        Question
    }; // the system's message box, the report box, ...
    Kind kind;
    BoxIcon icon;            // BoxIcon::Error for the error box, in either form
    std::string caption;     // the input box's caption; empty for the others
    std::string text;        // the message, report, error text or input prompt
    std::string defaultText; // the input box's text as it opened, selected
    bool browse = false;     // the input box has a "Browse..." button
};

class ScriptedDialogs {
public:
    // The next input box (either kind) is answered with "OK" and this text.
    void AnswerInput(const std::string& text) { answers_.emplace_back(text); }
    // The next input box is cancelled.
    void CancelInput() { answers_.emplace_back(std::nullopt); }
    // The next question is answered "Yes" (true) or "No".
    void AnswerQuestion(bool yes) { questionAnswers_.push_back(yes); }
    // Drops the answers not used yet.
    void ForgetAnswers()
    {
        answers_.clear();
        questionAnswers_.clear();
    }

    const std::vector<ShownDialog>& Shown() const { return shown_; }
    // The texts of the message, report and error boxes shown, in order.
    std::vector<std::string> Messages() const;
    void Clear() { shown_.clear(); }

    // The boxes as the headless backend shows them.
    void RecordMessage(const std::string& text, BoxIcon icon);
    void RecordReport(const std::string& text, BoxIcon icon);
    std::string AnswerInputBox(const std::string& caption, const std::string& prompt,
                               const std::string& defaultText);
    // The input box for a folder, answered from the same script: nothing for
    // "Cancel".
    std::optional<std::string> AnswerFolderBox(const std::string& caption,
                                               const std::string& prompt, const std::string& text);
    bool AnswerQuestion(const std::string& text, BoxIcon icon);

private:
    std::deque<std::optional<std::string>> answers_;
    std::deque<bool> questionAnswers_;
    std::vector<ShownDialog> shown_;
};

} // namespace ks::ui::headless
