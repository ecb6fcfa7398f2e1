#include "fs/Registry.h"

#include "fs/win32/Wide.h"

#include <algorithm>
#include <windows.h>

namespace ks::fs {
namespace {

using win32::Utf8;
using win32::Wide;

// The key opened for reading, in the view `root` names; closed on the way out.
class OpenKey {
public:
    OpenKey(RegistryRoot root, const std::string& key)
    {
        HKEY top = root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        REGSAM view = 0;
        if (root == RegistryRoot::LocalMachine)
            view = KEY_WOW64_64KEY;
        else if (root == RegistryRoot::LocalMachine32)
            view = KEY_WOW64_32KEY;
        if (RegOpenKeyExW(top, Wide(key).c_str(), 0, KEY_READ | view, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

std::vector<std::string> RegistrySubKeys(RegistryRoot root, const std::string& key)
{
    std::vector<std::string> names;
    const OpenKey open(root, key);
    if (!open.Get())
        return names;
    // A key's name has at most 255 characters.
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name / sizeof name[0];
        const LSTATUS status =
            RegEnumKeyExW(open.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            break;
        names.push_back(Utf8(std::wstring_view(name, length)));
    }
    return names;
}

std::optional<std::string> RegistryString(RegistryRoot root, const std::string& key,
                                          const std::string& name)
{
    const OpenKey open(root, key);
    if (!open.Get())
        return std::nullopt;
    const std::wstring valueName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(open.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(open.Get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // A stored string need not end in a NUL; it ends at the first one.
    value.resize(std::min<std::size_t>(size / sizeof(wchar_t), value.find(L'\0')));
    if (type == REG_SZ)
        return Utf8(value);
    const DWORD needed = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
    if (needed == 0)
        return Utf8(value);
    std::wstring expanded(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(value.c_str(), expanded.data(), needed);
    if (written == 0 || written > needed)
        return Utf8(value);
    expanded.resize(written - 1);
    return Utf8(expanded);
}

std::vector<std::string> FixedDrives()
{
    std::vector<std::string> roots;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if ((drives & (1u << letter)) == 0)
            continue;
        std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        if (GetDriveTypeW(Wide(root).c_str()) == DRIVE_FIXED)
            roots.push_back(root);
    }
    return roots;
}

} // namespace ks::fs
