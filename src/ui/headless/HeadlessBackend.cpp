#include "ui/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstddef>

namespace ks::ui::headless {

TSize HeadlessBackend::TextExtent(const TFont& font, const std::string& text)
{
    const int lineHeight = font.height < 0 ? -font.height + 2 : font.height;
    const int charWidth = std::max(1, lineHeight * 6 / 13);

    const std::string normalized = NormalizeLineBreaks(text);
    std::size_t longest = 0;
    int lines = 1;
    std::size_t lineStart = 0;
    for (std::size_t at = normalized.find("\r\n"); at != std::string::npos;
         at = normalized.find("\r\n", lineStart)) {
        longest = std::max(longest, at - lineStart);
        lineStart = at + 2;
        ++lines;
    }
    longest = std::max(longest, normalized.size() - lineStart);
    return {static_cast<int>(longest) * charWidth, lines * lineHeight};
}

bool HeadlessBackend::MessageFitsOnScreen(const std::string& text)
{
    TFont font;
    font.height = font.height * pixelsPerInch_ / 96;
    const TSize character = TextExtent(font, "0");
    const int wrapWidth = std::max(1, screenSize_.cx / 2);
    const std::string normalized = NormalizeLineBreaks(text);
    long long rows = 0;
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t lineEnd = std::min(normalized.find("\r\n", lineStart), normalized.size());
        const long long width = static_cast<long long>(lineEnd - lineStart) * character.cx;
        rows += std::max(1LL, (width + wrapWidth - 1) / wrapWidth);
        // Lines break between words only.
        std::size_t wordStart = lineStart;
        while (wordStart < lineEnd) {
            const std::size_t wordEnd = std::min(normalized.find(' ', wordStart), lineEnd);
            if (static_cast<long long>(wordEnd - wordStart) * character.cx > wrapWidth)
                return false;
            wordStart = wordEnd + 1;
        }
        if (lineEnd == normalized.size())
            break;
        lineStart = lineEnd + 2;
    }
    return rows * character.cy + kMessageBoxChrome <= screenSize_.cy;
}

TSize HeadlessBackend::OuterSize(const TForm& form)
{
    return {form.ClientWidth() + kFrameWidth, form.ClientHeight() + kFrameHeight};
}

void HeadlessBackend::Run(TForm& mainForm)
{
    ++runCount_;
    ranForm_ = &mainForm;
}

void HeadlessBackend::CloseForm(TForm& form)
{
    if (!form.MayCloseNow())
        return;
    closed_.push_back(&form);
    boxesBeforeClose_.push_back(dialogs_.Shown().size());
}

void HeadlessBackend::KeepResponding()
{
    ++responses_;
    if (whileBusy)
        whileBusy();
}

} // namespace ks::ui::headless
