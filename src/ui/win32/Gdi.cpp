#include "ui/win32/Gdi.h"

namespace ks::ui::win32 {

HFONT MakeFont(const TFont& font)
{
    return CreateFontW(font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_DONTCARE, Wide(font.name).c_str());
}

} // namespace ks::ui::win32
