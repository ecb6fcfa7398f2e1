#include "platform/headless/HeadlessBackend.h"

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

TSize HeadlessBackend::OuterSize(const TForm& form)
{
    return {form.ClientWidth() + kFrameWidth, form.ClientHeight() + kFrameHeight};
}

void HeadlessBackend::Run(TForm& mainForm)
{
    ++runCount_;
    ranForm_ = &mainForm;
}

} // namespace ks::ui::headless
