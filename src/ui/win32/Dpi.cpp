#include "ui/win32/Dpi.h"

#include "ui/win32/Gdi.h"

namespace ks::ui::win32 {
namespace {

// A function of user32 that Windows 7 lacks: null where it is missing.
template <typename Function> Function* User32Function(const char* name)
{
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT WINAPI(HWND);
using GetSystemMetricsForDpiFunction = int WINAPI(int, UINT);
using AdjustWindowRectExForDpiFunction = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL WINAPI(UINT, UINT, void*, UINT, UINT);
using SetDialogDpiChangeBehaviorFunction = BOOL WINAPI(HWND, int, int);
constexpr int kDialogDisableAll = 1; // DDC_DISABLE_ALL

} // namespace

UINT SystemDpi()
{
    WindowDc screen(nullptr);
    const int dpi = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND window)
{
    static auto* const getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr)
        if (const UINT dpi = getDpiForWindow(window); dpi > 0)
            return dpi;
    return SystemDpi();
}

int MetricForDpi(int index, UINT dpi)
{
    static auto* const getMetric =
        User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    if (getMetric != nullptr)
        return getMetric(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

SIZE OuterSizeForDpi(SIZE client, DWORD style, DWORD exStyle, UINT dpi)
{
    static auto* const adjust =
        User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, client.cx, client.cy};
    // Without the call, every window has the system's density.
    if (adjust == nullptr || !adjust(&rect, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

LOGFONTW MessageFontForDpi(UINT dpi)
{
    static auto* const parametersForDpi =
        User32Function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (parametersForDpi != nullptr &&
        parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return metrics.lfMessageFont;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        // At the system's density; scaled to the one asked for.
        metrics.lfMessageFont.lfHeight = MulDiv(
            metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
        return metrics.lfMessageFont;
    }
    // What the message font is on a Windows of these years: Segoe UI, 9 points.
    LOGFONTW font{};
    font.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);
    return font;
}

void KeepDialogLayoutOurs(HWND dialog)
{
    static auto* const setBehavior =
        User32Function<SetDialogDpiChangeBehaviorFunction>("SetDialogDpiChangeBehavior");
    if (setBehavior != nullptr)
        setBehavior(dialog, kDialogDisableAll, kDialogDisableAll);
}

namespace {

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font)
{
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

} // namespace

BoxFont::BoxFont(UINT dpi) : dpi_(dpi)
{
    const LOGFONTW message = MessageFontForDpi(dpi);
    font_.Reset(CreateFontIndirectW(&message));
    WindowDc screen(nullptr, font_.Get());
    if (screen.Get() == nullptr)
        return;
    // As the dialog manager measures a box's font: the average width of the
    // letters, rounded, and the height of a line.
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen.Get(), &metrics);
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    GetTextExtentPoint32W(screen.Get(), kLetters, 52, &letters);
    if (metrics.tmHeight > 0 && letters.cx > 0)
        base_ = {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
    lineHeight_ = metrics.tmHeight;
}

void BoxFont::ApplyTo(HWND dialog) const
{
    EnumChildWindows(dialog, SetFontOfChild, reinterpret_cast<LPARAM>(font_.Get()));
}

} // namespace ks::ui::win32
