#include "fs/posix/WorkingFolder.h"

#include "fs/posix/ErrnoCodes.h"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace ks::fs::posix {

ErrorCode WorkingFolder::Check(unsigned long long operation, const std::string*& path,
                               const struct stat*& info)
{
    path = &path_;
    info = &info_;
    if (handle_ >= 0 && checkedIn_ == operation)
        return kErrorSuccess;
    struct stat now {};
    const bool looked = stat(".", &now) == 0 && now.st_nlink > 0;
    if (looked && handle_ >= 0 && now.st_dev == info_.st_dev && now.st_ino == info_.st_ino) {
        info_ = now;
        checkedIn_ = operation;
        return kErrorSuccess;
    }
    Forget();
    std::array<char, PATH_MAX> buffer{};
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        return FromErrno(errno);
    path_ = buffer.data();
    // Without a look at "." the path is still good for this operation,
    // but it is asked for again by the next.
    const int handle = looked ? open(".", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    if (handle >= 0 && fstat(handle, &info_) == 0) {
        handle_ = handle;
        checkedIn_ = operation;
    } else {
        if (handle >= 0)
            close(handle);
        info = nullptr;
    }
    return kErrorSuccess;
}

void WorkingFolder::Moved(const std::string& folder)
{
    if (path_.starts_with(folder) && (path_.size() == folder.size() || path_[folder.size()] == '/'))
        Forget();
}

void WorkingFolder::Forget()
{
    if (handle_ >= 0)
        close(handle_);
    handle_ = -1;
    checkedIn_ = 0;
}

} // namespace ks::fs::posix
