#include "support/KilledRun.h"

#include "fs/win32/Wide.h"

#include <windows.h>

namespace ks::test {
namespace {

constexpr const wchar_t* kKillPointVariable = L"KS_KILL_POINT";
constexpr const wchar_t* kStepsVariable = L"KS_KILLED_STEPS";

std::optional<std::wstring> Variable(const wchar_t* name)
{
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return std::nullopt;
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

std::wstring OwnProgram()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return L"";
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

int RunChildKilledAt(int n, const std::string& test, const std::string& steps)
{
    const std::wstring program = OwnProgram();
    std::wstring commandLine = L"\"" + program + L"\" --gtest_filter=" + fs::win32::Wide(test) +
                               L" --gtest_also_run_disabled_tests";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE discard = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherited, OPEN_EXISTING, 0, nullptr);
    if (program.empty() || discard == INVALID_HANDLE_VALUE)
        return -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = discard;
    startup.hStdOutput = discard;
    startup.hStdError = discard;
    PROCESS_INFORMATION child{};
    // The child inherits the environment as it is at its start.
    SetEnvironmentVariableW(kKillPointVariable, std::to_wstring(n).c_str());
    SetEnvironmentVariableW(kStepsVariable, fs::win32::Wide(steps).c_str());
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(kKillPointVariable, nullptr);
    SetEnvironmentVariableW(kStepsVariable, nullptr);
    CloseHandle(discard);
    if (!started)
        return -1;
    DWORD code = 0;
    const bool ended = WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return ended ? static_cast<int>(code) : -1;
}

std::optional<std::string> KilledChildSteps()
{
    const auto point = Variable(kKillPointVariable);
    const auto steps = Variable(kStepsVariable);
    if (!point || !steps)
        return std::nullopt;
    fs::ArmKillPoint(std::stoi(fs::win32::Utf8(*point)), fs::KillMode::Kill);
    return fs::win32::Utf8(*steps);
}

} // namespace ks::test
