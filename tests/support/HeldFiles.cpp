#include "support/HeldFiles.h"

#include "fs/Retry.h"

#ifdef _WIN32
#include "fs/win32/Wide.h"

#include <algorithm>
#include <vector>
#include <windows.h>
#else
#include "fs/posix/Sharing.h"
#endif

namespace ks::test {

#ifdef _WIN32

namespace {

struct Hold {
    HANDLE handle;
    std::uint64_t untilMs;
};

std::vector<Hold>& Holds()
{
    static std::vector<Hold> holds;
    return holds;
}

void LetGoOfPastHolds(std::uint64_t nowMs)
{
    std::erase_if(Holds(), [nowMs](const Hold& hold) {
        if (nowMs < hold.untilMs)
            return false;
        CloseHandle(hold.handle);
        return true;
    });
}

} // namespace

bool HoldFile(const std::string& path, std::uint64_t ms, const fs::FileHolder&)
{
    const HANDLE handle = CreateFileW(fs::win32::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const std::uint64_t now = fs::detail::RetryClockMs();
    Holds().push_back({handle, ms >= kHeldForGood - now ? kHeldForGood : now + ms});
    fs::SetRetryWaitHook(LetGoOfPastHolds);
    return true;
}

void ReleaseHeldFiles()
{
    LetGoOfPastHolds(kHeldForGood);
    fs::SetRetryWaitHook(nullptr);
}

#else

bool HoldFile(const std::string& path, std::uint64_t ms, const fs::FileHolder& holder)
{
    return fs::posix::HoldFile(path, ms, holder) == fs::kErrorSuccess;
}

void ReleaseHeldFiles()
{
    fs::posix::ReleaseHolds();
}

#endif

} // namespace ks::test
