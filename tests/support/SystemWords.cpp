#include "support/SystemWords.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace ks::test {

std::string SystemWords(fs::ErrorCode code)
{
#ifdef _WIN32
    wchar_t text[4096];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text / sizeof text[0], nullptr);
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                          text[length - 1] == L' ' || text[length - 1] == L'\t'))
        --length;
    if (length == 0)
        return "";
    char utf8[4 * sizeof text / sizeof text[0]];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8,
                                          sizeof utf8, nullptr, nullptr);
    return std::string(utf8, static_cast<std::size_t>(bytes > 0 ? bytes : 0));
#else
    (void)code;
    return "";
#endif
}

std::string WithWords(const std::string& line, const std::string& separator,
                      const std::string& words)
{
    return words.empty() ? line : line + separator + words;
}

bool UnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace ks::test
