#include "fs/Paths.h"

#include "fs/FileSystem.h"
#include "fs/Unicode.h"
#include "fs/win32/SystemPath.h"
#include "fs/win32/Wide.h"

#include <vector>
#include <windows.h>

namespace ks::fs {
using win32::Utf8;
using win32::Wide;

std::string WorkingFolder()
{
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed)
        return "";
    folder.resize(length);
    return WithFinalDelimiter(Utf8(folder));
}

std::string FullPathName(const std::string& path)
{
    // A NUL would cut the path short; such a path names no file anyway.
    if (path.empty() || path.find('\0') != std::string::npos || !IsUtf8(path))
        return path;
    std::wstring full;
    if (win32::FullFormOf(Wide(path), full) == kErrorSuccess)
        return Utf8(full);
    // Too long for the system: a relative path is joined to the working
    // folder here, as the system would join it.
    return JoinedToWorkingFolder(path);
}

bool EnterProgramFolder()
{
    std::vector<wchar_t> program(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return false;
        if (length < program.size())
            break;
        if (program.size() >= kMaxPathUnits)
            return false;
        program.resize(program.size() * 2);
    }
    std::wstring folder(program.data());
    const std::size_t last = folder.find_last_of(L"\\/");
    if (last == std::wstring::npos)
        return false;
    // "C:\" keeps its delimiter: "C:" alone would be that drive's working folder.
    folder.resize(last + 1);
    return SetCurrentDirectoryW(folder.c_str()) != 0;
}

} // namespace ks::fs
