#pragma once

// Dialogs for tests: every box shown is recorded, and the input box answers
// from a script the test sets up.

#include "platform/Dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ks::platform {

struct ShownDialog {
    enum class Kind { Message, Input, Error };
    Kind kind;
    std::string caption; // the input box's caption; empty for the others
    std::string text;    // the message, error text or input prompt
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
    // The texts of the message boxes and error boxes shown, in order.
    std::vector<std::string> Messages() const;
    void Clear() { shown_.clear(); }

    void ShowMessage(const std::string& text) override;
    std::string InputBox(const std::string& caption, const std::string& prompt,
                         const std::string& defaultText) override;
    void ShowError(const std::string& text) override;

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<ShownDialog> shown_;
};

} // namespace ks::platform
