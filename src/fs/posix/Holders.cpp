// Who holds a file, on POSIX: the holds a test made for another program
// (Sharing.h), by the names it gave them. This process's own Files are
// never named, as Windows' Restart Manager is not asked about the program
// itself.

#include "fs/Holders.h"

#include "fs/Retry.h"
#include "fs/posix/PathLookup.h"
#include "fs/posix/Sharing.h"

namespace ks::fs {
namespace {

// The existing file at `path`, or nothing.
bool LocateHeldFile(const std::string& path, posix::Location& where)
{
    posix::Names().BeginOperation();
    return posix::LocateFile(path, where) == kErrorSuccess && where.exists && !where.IsFolder();
}

} // namespace

std::vector<FileHolder> HoldersOf(const std::string& path)
{
    posix::Location where;
    if (!LocateHeldFile(path, where))
        return {};
    return posix::Handles().HoldersOf(where.info);
}

namespace posix {

ErrorCode HoldFile(const std::string& path, std::uint64_t ms, const FileHolder& holder)
{
    Location where;
    if (!LocateHeldFile(path, where))
        return kErrorFileNotFound;
    const std::uint64_t now = detail::RetryClockMs();
    const std::uint64_t until = ms >= kHeldForGood - now ? kHeldForGood : now + ms;
    Handles().AddHold(where.info, where.full, until, holder);
    return kErrorSuccess;
}

void ReleaseHolds()
{
    Handles().RemoveHolds();
}

} // namespace posix
} // namespace ks::fs
