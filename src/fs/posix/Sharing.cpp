#include "fs/posix/Sharing.h"

#include "fs/Retry.h"

#include <algorithm>

namespace ks::fs::posix {

bool OpenHandles::Clash(const struct stat& info, unsigned access, unsigned share) const
{
    for (const Handle& held : handles_) {
        if (held.Holds(info) && Open(held) &&
            ((access & ~held.share) != 0 || (held.access & ~share) != 0))
            return true;
    }
    return false;
}

bool OpenHandles::Held(const struct stat& info) const
{
    return std::any_of(handles_.begin(), handles_.end(),
                       [&](const Handle& held) { return held.Holds(info) && Open(held); });
}

bool OpenHandles::HeldAt(const std::string& full) const
{
    return std::any_of(handles_.begin(), handles_.end(),
                       [&](const Handle& held) { return held.path == full && Open(held); });
}

bool OpenHandles::HeldUnder(const std::string& full) const
{
    const std::string prefix = full == "/" ? full : full + "/";
    return std::any_of(handles_.begin(), handles_.end(), [&](const Handle& held) {
        return held.path.starts_with(prefix) && Open(held);
    });
}

std::vector<FileHolder> OpenHandles::HoldersOf(const struct stat& info) const
{
    std::vector<FileHolder> holders;
    for (const Handle& held : handles_)
        if (held.fd < 0 && held.Holds(info) && Open(held))
            holders.push_back(held.holder);
    return holders;
}

void OpenHandles::Add(int fd, const struct stat& info, const std::string& full, unsigned access,
                      unsigned share)
{
    handles_.push_back(Handle{fd, info.st_dev, info.st_ino, full, access, share, kOpenForGood, {}});
}

void OpenHandles::AddHold(const struct stat& info, const std::string& full, std::uint64_t untilMs,
                          const FileHolder& holder)
{
    handles_.push_back(Handle{-1, info.st_dev, info.st_ino, full, kRead, kRead, untilMs, holder});
}

bool OpenHandles::Open(const Handle& handle)
{
    return handle.fd >= 0 || detail::RetryClockMs() < handle.untilMs;
}

void OpenHandles::LetGoOfPastHolds()
{
    std::erase_if(handles_, [](const Handle& held) { return !Open(held); });
}

void OpenHandles::Remove(int fd)
{
    std::erase_if(handles_, [fd](const Handle& held) { return held.fd == fd; });
}

void OpenHandles::RemoveHolds()
{
    std::erase_if(handles_, [](const Handle& held) { return held.fd < 0; });
}

OpenHandles& Handles()
{
    static OpenHandles handles;
    return handles;
}

} // namespace ks::fs::posix
