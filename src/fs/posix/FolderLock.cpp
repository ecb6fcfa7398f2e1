// The folder lock on POSIX: flock() on a file in the temporary folder, named
// after the folder's identity. The holder deletes the file before it lets
// go; a taker checks that the file it locked is still the one of that name,
// so two takers never hold two files of one name.

#include "fs/FolderLock.h"

#include "fs/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ks::fs {
namespace {

constexpr std::chrono::milliseconds kRetry{10};

std::string LockFilePath(const FileIdentity& identity)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path + FolderLockName(identity) + ".lock";
}

// Whether the descriptor is the file the path names now.
bool StillNamed(int fd, const std::string& path)
{
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

ErrorCode FolderLock::Take(const FileIdentity& identity, std::chrono::milliseconds wait)
{
    Release();
    const std::string path = LockFilePath(identity);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return kErrorAccessDenied;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(fd, path)) {
                held_ = true;
                identity_ = identity;
                handle_ = fd;
                return kErrorSuccess;
            }
            // Its holder let go and deleted it meanwhile: the lock is the
            // file of that name now.
            close(fd);
            continue;
        }
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK)
            return kErrorAccessDenied;
        if (std::chrono::steady_clock::now() >= deadline)
            return kErrorWaitTimeout;
        std::this_thread::sleep_for(kRetry);
        detail::Progress();
    }
}

void FolderLock::Release() noexcept
{
    if (!held_)
        return;
    const int fd = static_cast<int>(handle_);
    const std::string path = LockFilePath(identity_);
    if (StillNamed(fd, path))
        unlink(path.c_str());
    close(fd);
    held_ = false;
    identity_ = {};
    handle_ = -1;
}

} // namespace ks::fs
