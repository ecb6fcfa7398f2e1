#include "ui/headless/ScriptedDialogs.h"

#include <algorithm>
#include <stdexcept>

namespace ks::ui::headless {

std::vector<std::string> ScriptedDialogs::Messages() const
{
    std::vector<std::string> texts;
    for (const auto& dialog : shown_)
        if (dialog.kind != ShownDialog::Kind::Input)
            texts.push_back(dialog.text);
    return texts;
}

void ScriptedDialogs::RecordMessage(const std::string& text, BoxIcon icon)
{
    shown_.push_back({ShownDialog::Kind::Message, icon, "", text, ""});
}

void ScriptedDialogs::RecordReport(const std::string& text, BoxIcon icon)
{
    shown_.push_back({ShownDialog::Kind::Report, icon, "", text, ""});
}

std::string ScriptedDialogs::AnswerInputBox(const std::string& caption, const std::string& prompt,
                                            const std::string& defaultText)
{
    shown_.push_back({ShownDialog::Kind::Input, BoxIcon::None, caption, prompt, defaultText});
    if (answers_.empty())
        throw std::logic_error("input box shown with no scripted answer: " + prompt);
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    // The edit field takes at most 255 characters.
    return answer ? answer->substr(0, 255) : defaultText;
}

std::optional<std::string> ScriptedDialogs::AnswerFolderBox(const std::string& caption,
                                                            const std::string& prompt,
                                                            const std::string& text)
{
    shown_.push_back({ShownDialog::Kind::Input, BoxIcon::None, caption, prompt, text, true});
    if (answers_.empty())
        throw std::logic_error("input box shown with no scripted answer: " + prompt);
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (answer)
        answer->resize(std::min<std::size_t>(answer->size(), 255));
    return answer;
}

bool ScriptedDialogs::AnswerQuestion(const std::string& text, BoxIcon icon)
{
    shown_.push_back({ShownDialog::Kind::Question, icon, "", text, ""});
    if (questionAnswers_.empty())
        throw std::logic_error("question shown with no scripted answer: " + text);
    const bool yes = questionAnswers_.front();
    questionAnswers_.pop_front();
    return yes;
}

} // namespace ks::ui::headless
