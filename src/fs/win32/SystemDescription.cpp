/*
 * Asks Windows for its message on an error code and returns it as UTF-8 without trailing blanks or
 * line breaks, or an empty string when there is none.
 */
#include "fs/SystemDescription.h"

#include "fs/win32/Wide.h"

#include <string_view>
#include <windows.h>

namespace ks::fs {
std::string SystemDescription(ErrorCode code)
{
    if (code == kErrorSuccess || IsRunTimeCode(code))
        return "";
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is where the
    // system puts the address of the text it allocated.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                            FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return "";
    std::wstring_view text(buffer, length);
    // "Access is denied.\r\n" has 19 units; the last one kept is at 16, so 17 stay.
    const std::size_t kept = text.find_last_not_of(L" \t\r\n");
    text = kept == std::wstring_view::npos ? std::wstring_view() : text.substr(0, kept + 1);
    // Converted before LocalFree, because `text` only views the buffer.
    std::string description = win32::Utf8(text);
    LocalFree(buffer);
    return description;
}

} // namespace ks::fs
