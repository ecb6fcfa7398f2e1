#include "fs/posix/DiskChanges.h"

#include "fs/Faults.h"
#include "fs/FileSystem.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ks::fs {
namespace {

unsigned long long changesMade = 0;

} // namespace

unsigned long long ChangesMade()
{
    return changesMade;
}

namespace posix {

ErrorCode Changed()
{
    ++changesMade;
    detail::Progress();
    return kErrorSuccess;
}

void Unflushed::Refresh()
{
    const unsigned long long arming = PowerCutArming();
    if (arming != arming_) {
        Drop();
        arming_ = arming;
    }
}

void Unflushed::Writing(int fd)
{
    Refresh();
    if (arming_ == 0)
        return;
    struct stat info {};
    if (fstat(fd, &info) != 0 || Find(info) != files_.end())
        return;
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0)
        files_.push_back(Kept{info.st_dev, info.st_ino, copy, info.st_size});
}

void Unflushed::Flushed(int fd)
{
    Refresh();
    struct stat info {};
    if (arming_ == 0 || fstat(fd, &info) != 0)
        return;
    if (const auto it = Find(info); it != files_.end()) {
        close(it->copy);
        files_.erase(it);
    }
}

void Unflushed::CutBack()
{
    Refresh();
    for (const Kept& file : files_) {
        if (ftruncate(file.copy, file.flushedLength) != 0) {
            // Nothing to do about it: the process ends next.
        }
    }
}

std::vector<Unflushed::Kept>::iterator Unflushed::Find(const struct stat& info)
{
    return std::find_if(files_.begin(), files_.end(), [&](const Kept& file) {
        return file.dev == info.st_dev && file.ino == info.st_ino;
    });
}

void Unflushed::Drop()
{
    for (const Kept& file : files_)
        close(file.copy);
    files_.clear();
}

Unflushed& Pending()
{
    static Unflushed files;
    return files;
}

void EndAtKillPoint()
{
    if (PowerCutArming() != 0)
        Pending().CutBack();
    _exit(kKilledExitCode);
}

bool AtKillPointToEnd()
{
    if (!AtKillPoint())
        return false;
    if (ArmedKillMode() != KillMode::Stop)
        return true;
    raise(SIGSTOP);
    return false;
}

void KillPointHere()
{
    if (AtKillPointToEnd())
        EndAtKillPoint();
}

} // namespace posix
} // namespace ks::fs
