// The folder lock on Windows: a named mutex in "Local\", waited for.

#include "fs/FolderLock.h"

#include "fs/FileSystem.h"
#include "fs/win32/Wide.h"

#include <windows.h>

namespace ks::fs {
namespace {

// How long one wait lasts: a mutex that cannot be opened (the copy started
// as administrator holds it) is tried again, and the window kept responding
// (fs::SetProgressHook), after each.
constexpr DWORD kRetryMilliseconds = 50;

DWORD Slice(DWORD leftMs)
{
    return leftMs < kRetryMilliseconds ? leftMs : kRetryMilliseconds;
}

} // namespace

ErrorCode FolderLock::Take(const FileIdentity& identity, std::chrono::milliseconds wait)
{
    Release();
    const std::wstring name = win32::Wide("Local\\" + FolderLockName(identity));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const DWORD leftMs = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
        if (mutex == nullptr) {
            const DWORD error = GetLastError();
            // A mutex made by the copy started as administrator: it is at work.
            if (error != ERROR_ACCESS_DENIED)
                return static_cast<ErrorCode>(error);
            if (leftMs == 0)
                return kErrorWaitTimeout;
            Sleep(Slice(leftMs));
            detail::Progress();
            continue;
        }
        switch (WaitForSingleObject(mutex, Slice(leftMs))) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED: // its holder ended without letting go
            held_ = true;
            identity_ = identity;
            handle_ = reinterpret_cast<std::intptr_t>(mutex);
            return kErrorSuccess;
        case WAIT_TIMEOUT:
            CloseHandle(mutex);
            if (leftMs <= kRetryMilliseconds)
                return kErrorWaitTimeout;
            detail::Progress();
            continue;
        default: {
            const DWORD error = GetLastError();
            CloseHandle(mutex);
            return static_cast<ErrorCode>(error);
        }
        }
    }
}

void FolderLock::Release() noexcept
{
    if (!held_)
        return;
    const HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    held_ = false;
    identity_ = {};
    handle_ = -1;
}

} // namespace ks::fs
