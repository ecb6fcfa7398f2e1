#include "fs/posix/Sharing.h"

#include <algorithm>

namespace ks::fs::posix {

bool OpenHandles::Clash(const struct stat& info, unsigned access, unsigned share) const
{
    for (const Handle& held : handles_) {
        if (held.dev == info.st_dev && held.ino == info.st_ino &&
            ((access & ~held.share) != 0 || (held.access & ~share) != 0))
            return true;
    }
    return false;
}

bool OpenHandles::Held(const struct stat& info) const
{
    return std::any_of(handles_.begin(), handles_.end(), [&](const Handle& held) {
        return held.dev == info.st_dev && held.ino == info.st_ino;
    });
}

bool OpenHandles::HeldAt(const std::string& full) const
{
    return std::any_of(handles_.begin(), handles_.end(),
                       [&](const Handle& held) { return held.path == full; });
}

void OpenHandles::Add(int fd, const struct stat& info, const std::string& full, unsigned access,
                      unsigned share)
{
    handles_.push_back(Handle{fd, info.st_dev, info.st_ino, full, access, share});
}

void OpenHandles::Remove(int fd)
{
    std::erase_if(handles_, [fd](const Handle& held) { return held.fd == fd; });
}

OpenHandles& Handles()
{
    static OpenHandles handles;
    return handles;
}

} // namespace ks::fs::posix
