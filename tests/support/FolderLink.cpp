#include "support/FolderLink.h"

#include "support/TestFolder.h"

#include <system_error>

#ifdef _WIN32
#include "fs/Unicode.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>
#include <windows.h>
#endif

namespace stdfs = std::filesystem;

namespace ks::test {

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& path)
{
    const std::u16string text = fs::Utf16FromUtf8(path);
    return std::wstring(text.begin(), text.end());
}

using UnixName = char*(__cdecl*)(const wchar_t*);

// Wine's own call for the Unix name of a Windows path; nullptr on Windows.
UnixName WineUnixName()
{
    return reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

bool UnderWine()
{
    return WineUnixName() != nullptr;
}

// The Unix name of a Windows path, under Wine; empty elsewhere.
std::string UnixNameOf(const std::string& path)
{
    const UnixName unixName = WineUnixName();
    if (!unixName)
        return "";
    char* const name = unixName(Wide(path).c_str());
    if (!name)
        return "";
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Under Wine: the Unix program `program` (in /bin) run on the Unix names of
// `paths`, which Wine lets a Windows program start. It cannot be waited for:
// `done` is, for ten seconds at most.
bool RunFromLinux(const char* program, const std::string& options,
                  std::initializer_list<std::string> paths, const std::function<bool()>& done)
{
    std::string command = std::string(program) + " " + options + " --";
    for (const std::string& path : paths) {
        const std::string name = UnixNameOf(path);
        // Wine splits the command line as Windows programs do: names in
        // double quotes.
        if (name.empty() || name.find('"') != std::string::npos)
            return false;
        command += " \"" + name + "\"";
    }
    std::wstring line = Wide(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(Wide(std::string("Z:\\bin\\") + program).c_str(), line.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Wine gives no handles of a Unix program it starts (whatever it leaves
    // in their place is none of ours): nothing to close.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

} // namespace

bool MakeFolderLink(const std::string& target, const std::string& link)
{
    if (UnderWine())
        return RunFromLinux("ln", "-s", {target, link}, [&] { return IsLink(NativePath(link)); });
    constexpr DWORD kUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    return CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged) &&
           IsLink(NativePath(link));
}

bool RemoveFolderLink(const std::string& link)
{
    if (!IsLink(NativePath(link)))
        return false;
    // Wine's RemoveDirectoryW removes the folder a link leads to, when it is
    // empty, and leaves the link.
    if (UnderWine())
        return RunFromLinux("rm", "-f", {link}, [&] { return !IsLink(NativePath(link)); });
    return RemoveDirectoryW(Wide(link).c_str()) && !IsLink(NativePath(link));
}

bool IsLink(const stdfs::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

#else

bool MakeFolderLink(const std::string& target, const std::string& link)
{
    std::error_code error;
    stdfs::create_directory_symlink(NativePath(target), NativePath(link), error);
    return !error;
}

bool RemoveFolderLink(const std::string& link)
{
    std::error_code error;
    return stdfs::is_symlink(NativePath(link), error) && stdfs::remove(NativePath(link), error);
}

bool IsLink(const stdfs::path& path)
{
    std::error_code error;
    return stdfs::is_symlink(path, error);
}

#endif

} // namespace ks::test
