#include "fs/win32/SystemPath.h"

#include "fs/FileSystem.h"
#include "fs/Unicode.h"
#include "fs/win32/Wide.h"

#include <windows.h>

namespace ks::fs::win32 {
namespace {

std::vector<std::wstring>* keptPaths = nullptr;

constexpr std::wstring_view kPrefix = L"\\\\?\\";
constexpr std::wstring_view kSharePrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

} // namespace

ErrorCode FullFormOf(const std::wstring& given, std::wstring& full)
{
    // Windows takes no longer path as given, whatever its full form would
    // be (and Wine's calls would act on a path of 65,536 units or more cut
    // to its length modulo 65,536).
    if (given.size() >= kMaxPathUnits)
        return kErrorFilenameTooLong;
    full.assign(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return static_cast<ErrorCode>(GetLastError());
        if (length < full.size()) {
            full.resize(length);
            return kErrorSuccess;
        }
        if (length >= kMaxPathUnits)
            return kErrorFilenameTooLong;
        full.assign(length, L'\0'); // the size needed, its NUL included
    }
}

ErrorCode SystemPathOf(const std::string& path, std::wstring& systemPath)
{
    systemPath.clear();
    if (path.empty())
        return kErrorPathNotFound;
    if (path.find('\0') != std::string::npos || !IsUtf8(path))
        return kErrorInvalidName;
    // A path given with the prefix is not made full, but has the limit too.
    std::wstring given = Wide(path);
    if (given.size() >= kMaxPathUnits)
        return kErrorFilenameTooLong;
    if (given.starts_with(kPrefix)) {
        systemPath = std::move(given);
    } else {
        std::wstring full;
        if (const ErrorCode error = FullFormOf(given, full))
            return error;
        if (full.starts_with(kDevicePrefix))
            systemPath = std::move(full); // a device ("CON"): no file of a folder
        else if (full.starts_with(L"\\\\"))
            systemPath = std::wstring(kSharePrefix) + full.substr(2);
        else
            systemPath = std::wstring(kPrefix) + full;
    }
    if (systemPath.size() >= kMaxPathUnits) {
        systemPath.clear();
        return kErrorFilenameTooLong;
    }
    if (keptPaths != nullptr)
        keptPaths->push_back(systemPath);
    return kErrorSuccess;
}

std::string ProgramPathOf(std::wstring systemPath)
{
    if (systemPath.starts_with(kSharePrefix))
        systemPath = L"\\\\" + systemPath.substr(kSharePrefix.size());
    else if (systemPath.starts_with(kPrefix))
        systemPath = systemPath.substr(kPrefix.size());
    return Utf8(systemPath);
}

void KeepSystemPaths(std::vector<std::wstring>* paths)
{
    keptPaths = paths;
}

} // namespace ks::fs::win32
