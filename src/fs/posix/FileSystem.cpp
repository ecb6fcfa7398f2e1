// The file-system contract on Linux: Windows path forms, letter case that does
// not count, Windows error codes and the read-only attribute, on top of a
// case-sensitive POSIX file system. This file holds the operations and File;
// its parts, each telling the rules it keeps, are
//   PathLookup.h: paths and letter case, finding a path on disk;
//   Sharing.h: open files, shared as Windows shares them;
//   DiskChanges.h: changes to disk, counted (ChangesMade), and the kill points;
//   NameCache.h: the kept names of folders;
//   WorkingFolder.h: the kept working folder;
//   ErrnoCodes.h: the Windows error code for each errno value.
//
// Moving: renameat2 with RENAME_NOREPLACE, so an existing target is never
// overwritten. Onto a name that is new in any case, the source is not looked
// up first: the rename fails, changing nothing, when it is not there as
// spelled, and the full lookup then decides (see MovedAsSpelled). Across
// file systems (EXDEV) the file is copied into the partial file beside the
// target (bytes, mode and times), synced, renamed into place without
// replacing, and only then is the source deleted (MoveAcross); each of those
// steps is a change to disk, with its kill point, and the copy's writes are
// File::Write's, cut short at a kill point and lost to a power cut until the
// copy is synced.
//
// Hidden and system: a user extended attribute of the file's (kAttributesName),
// which a rename keeps; the copy onto another file system is given it. A folder is moved within its
// file system only (kErrorNotSameDevice otherwise).
//
// The program runs on one thread; so does this layer (no locks).

#include "fs/FileSystem.h"

#include "fs/Faults.h"
#include "fs/Retry.h"
#include "fs/posix/DiskChanges.h"
#include "fs/posix/ErrnoCodes.h"
#include "fs/posix/NameCache.h"
#include "fs/posix/PathLookup.h"
#include "fs/posix/Sharing.h"
#include "fs/posix/WorkingFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ks::fs {
namespace {

using posix::Changed;
using posix::EndAtKillPoint;
using posix::KillPointHere;
using posix::Pending;

using posix::FromErrno;

using posix::Expect;
using posix::Join;
using posix::kMaxPath;
using posix::Locate;
using posix::LocateFile;
using posix::Location;
using posix::Names;
using posix::SameEntry;
using posix::Spell;
using posix::Spelled;
using posix::Working;

using posix::Handles;
using posix::kAnyAccess;
using posix::kDelete;
using posix::kRead;
using posix::kWrite;

#ifndef RENAME_NOREPLACE
constexpr unsigned kRenameNoReplace = 1;
#else
constexpr unsigned kRenameNoReplace = RENAME_NOREPLACE;
#endif

// Where a file keeps its hidden and system attributes: "H", "S" or "HS";
// without it, neither.
constexpr const char* kAttributesName = "user.ksactivator.attributes";

// The attributes of the file `full` on disk, or of the open `fd` when it is
// one. A file system without extended attributes has files with neither.
[[nodiscard]] ErrorCode ReadAttributes(const std::string& full, int fd, FileAttributes& attributes)
{
    attributes = {};
    char value[8] = {};
    const ssize_t size = fd >= 0 ? fgetxattr(fd, kAttributesName, value, sizeof value)
                                 : getxattr(full.c_str(), kAttributesName, value, sizeof value);
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP ? kErrorSuccess : FromErrno(errno);
    const std::string_view text(value, static_cast<std::size_t>(size));
    attributes.hidden = text.find('H') != std::string_view::npos;
    attributes.system = text.find('S') != std::string_view::npos;
    return kErrorSuccess;
}

bool HiddenOrSystem(const std::string& full)
{
    FileAttributes attributes;
    return ReadAttributes(full, -1, attributes) == kErrorSuccess &&
           (attributes.hidden || attributes.system);
}

// Gives the file `full` on disk, or the open `fd` when it is one, exactly
// `attributes`.
[[nodiscard]] ErrorCode WriteAttributes(const std::string& full, int fd, FileAttributes attributes)
{
    std::string value;
    if (attributes.hidden)
        value += 'H';
    if (attributes.system)
        value += 'S';
    if (value.empty()) {
        const int removed = fd >= 0 ? fremovexattr(fd, kAttributesName)
                                    : removexattr(full.c_str(), kAttributesName);
        return removed == 0 || errno == ENODATA || errno == ENOTSUP ? kErrorSuccess
                                                                    : FromErrno(errno);
    }
    const int set = fd >= 0
                        ? fsetxattr(fd, kAttributesName, value.data(), value.size(), 0)
                        : setxattr(full.c_str(), kAttributesName, value.data(), value.size(), 0);
    return set == 0 ? kErrorSuccess : FromErrno(errno);
}

[[nodiscard]] ErrorCode SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FromErrno(errno);
    const ErrorCode error = fsync(fd) == 0 ? kErrorSuccess : FromErrno(errno);
    close(fd);
    return error;
}

[[nodiscard]] ErrorCode WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return FromErrno(errno);
        // Nothing written and no error: the disk took no more ("Disk full").
        if (written == 0)
            return kErrorDiskWriteFailed;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return kErrorSuccess;
}

// The one walk over a folder's entries, the folder `full` on disk: `visit`
// gets each name but "." and "..", with its stat asked of the open folder (no
// walk of the whole path per name) through `statFlags`, or the error that
// stat gave. A failure of `visit` ends the walk and is returned.
template <typename Visit>
[[nodiscard]] ErrorCode WalkFolder(const std::string& full, int statFlags, Visit visit)
{
    DIR* folder = opendir(full.c_str());
    if (folder == nullptr)
        return FromErrno(errno);
    ErrorCode result = kErrorSuccess;
    errno = 0;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            struct stat info {};
            const ErrorCode stated = fstatat(dirfd(folder), entry->d_name, &info, statFlags) == 0
                                         ? kErrorSuccess
                                         : FromErrno(errno);
            result = visit(name, info, stated);
            if (result != kErrorSuccess)
                break;
        }
        errno = 0;
    }
    if (result == kErrorSuccess && errno != 0)
        result = FromErrno(errno);
    closedir(folder);
    return result;
}

// Every public operation starts here: the fault seam first, then a new
// operation for the kept names, so that what it confirmed it may update.
[[nodiscard]] ErrorCode BeginOperation(FaultOp op)
{
    Names().BeginOperation();
    Pending().Refresh();
    return CheckFault(op);
}

// Begins an operation of kind `op` on the file or folder at `path`, located
// in `where`: kErrorFileNotFound when there is none.
[[nodiscard]] ErrorCode LocateExisting(FaultOp op, const std::string& path, Location& where)
{
    if (const ErrorCode fault = BeginOperation(op))
        return fault;
    if (const ErrorCode error = Locate(path, kMaxPath, where))
        return error;
    return where.exists ? kErrorSuccess : kErrorFileNotFound;
}

// Locates the existing file at `path` in `where`: kErrorFileNotFound when
// there is none, a folder included.
[[nodiscard]] ErrorCode LocateExistingFile(const std::string& path, Location& where)
{
    if (const ErrorCode error = LocateFile(path, where))
        return error;
    return where.exists && !where.IsFolder() ? kErrorSuccess : kErrorFileNotFound;
}

// ... and every change to disk here: the kill point comes before all else.
[[nodiscard]] ErrorCode BeginChange(FaultOp op)
{
    KillPointHere();
    return BeginOperation(op);
}

// Locates a file to be changed or deleted: refused when it is missing, a
// folder or read-only (the layer's own refusals, which no wait changes).
[[nodiscard]] ErrorCode LocateChangeable(const std::string& path, Location& where)
{
    if (const ErrorCode error = LocateFile(path, where))
        return error;
    if (!where.exists)
        return kErrorFileNotFound;
    if (where.IsFolder() || where.IsReadOnly())
        return kErrorAccessDenied;
    return kErrorSuccess;
}

// What the system would answer for using the file `where` with `access`
// while an open handle, or another program's hold, clashes with it.
[[nodiscard]] ErrorCode ClashAt(const Location& where, unsigned access)
{
    return Handles().Clash(where.info, access, kAnyAccess) ? kErrorSharingViolation : kErrorSuccess;
}

long RenameNoReplace(const std::string& from, const std::string& to)
{
    return syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kRenameNoReplace);
}

// The common move: to a name that the target's lookup found new in any case,
// from a source spelled as on disk. The rename itself tells whether the
// source is there, and never replaces an exact name that appeared meanwhile.
// False when anything else happened (nothing changed then): the full lookup
// decides, in the order Windows checks things.
bool MovedAsSpelled(const std::string& from, const std::string& to)
{
    Location target;
    if (Locate(to, kMaxPath, target, Expect::NewName) != kErrorSuccess || target.exists)
        return false;
    Spelled source;
    if (Spell(from, kMaxPath, source) != kErrorSuccess || source.names.Count() == 0 ||
        source.trailingDelimiter)
        return false;
    const std::string& full = source.names.Text();
    // A held source, or a folder holding an open file, is left to the full
    // lookup, which reports it. Known by its path here, as the source is not
    // looked at.
    if (Handles().HeldAt(full) || Handles().HeldUnder(full))
        return false;
    if (RenameNoReplace(full, target.full) != 0)
        return false;
    // Whether it was a folder is not known; forgetting is cheap.
    Names().Forget(full);
    Working().Moved(full);
    const std::size_t count = source.names.Count();
    Names().Removed(source.names.Folder(count - 1), source.names.Name(count - 1));
    Names().Added(target.parent, target.asked);
    return true;
}

// A change to disk that writes `size` bytes through `fd`: File::Write, and
// each write of a copy onto another file system. At its kill point it writes
// the first half and ends the process, as a crash would cut it.
[[nodiscard]] ErrorCode WriteChange(int fd, const char* data, std::size_t size)
{
    if (posix::AtKillPointToEnd()) {
        if (fd >= 0) {
            Pending().Writing(fd);
            BestEffort(WriteAll(fd, data, size / 2));
        }
        EndAtKillPoint();
    }
    if (const ErrorCode fault = CheckFault(FaultOp::Write))
        return fault;
    if (fd < 0)
        return kErrorInvalidHandle;
    Pending().Writing(fd);
    if (const ErrorCode error = WriteAll(fd, data, size))
        return error;
    return Changed();
}

// A descriptor of the move onto another file system, closed on the way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }

    int Get() const { return fd_; }
    [[nodiscard]] ErrorCode Close()
    {
        return close(std::exchange(fd_, -1)) == 0 || errno == EINTR ? kErrorSuccess
                                                                    : FromErrno(errno);
    }

private:
    int fd_;
};

// Copies the source's bytes into `partial` (open for writing), then gives it
// the source's times and mode and forces it to the disk.
[[nodiscard]] ErrorCode CopyInto(const Location& source, int partial)
{
    if (const ErrorCode fault = CheckFault(FaultOp::Open))
        return fault;
    const Descriptor in(open(source.full.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return FromErrno(errno);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        if (const ErrorCode fault = CheckFault(FaultOp::Read))
            return fault;
        const ssize_t got = read(in.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FromErrno(errno);
        if (got == 0)
            break;
        if (const ErrorCode error =
                WriteChange(partial, buffer.data(), static_cast<std::size_t>(got)))
            return error;
    }
    // Hidden and system whatever an earlier partial copy had, then the
    // read-only attribute (the mode) after the last write.
    FileAttributes attributes;
    if (const ErrorCode error = ReadAttributes(source.full, in.Get(), attributes))
        return error;
    if (const ErrorCode error = WriteAttributes("", partial, attributes))
        return error;
    const struct timespec times[2] = {source.info.st_atim, source.info.st_mtim};
    if (futimens(partial, times) != 0 || fchmod(partial, source.info.st_mode & 07777) != 0)
        return FromErrno(errno);
    if (const ErrorCode fault = CheckFault(FaultOp::Flush))
        return fault;
    if (fsync(partial) != 0)
        return FromErrno(errno);
    Pending().Flushed(partial);
    return kErrorSuccess;
}

// Puts the partial copy `partial` in the place of `destination` (in the same
// folder) in one step, never replacing a file there.
[[nodiscard]] ErrorCode PutInPlace(const std::string& partial, const std::string& destination)
{
    if (RenameNoReplace(partial, destination) == 0)
        return kErrorSuccess;
    if (errno != EINVAL && errno != ENOSYS)
        return FromErrno(errno);
    // A file system without RENAME_NOREPLACE: a check stands in.
    struct stat info {};
    if (lstat(destination.c_str(), &info) == 0)
        return kErrorAlreadyExists;
    return rename(partial.c_str(), destination.c_str()) == 0 ? kErrorSuccess : FromErrno(errno);
}

// The move of a file onto another file system (see MoveOneFile in
// FileSystem.h): the target is whole and on disk before the source goes, and
// a failure before that leaves the source alone and no partial copy. The
// move's own kill point stands for the partial copy's creation.
[[nodiscard]] ErrorCode MoveAcross(const Location& source, const Location& target,
                                   const char* partialName)
{
    if (source.IsFolder())
        return kErrorNotSameDevice;
    Location partial;
    if (const ErrorCode error = Locate(Join(target.parent, partialName), kMaxPath, partial))
        return error;
    if (partial.IsFolder())
        return kErrorAccessDenied;
    if (partial.exists && Handles().Held(partial.info))
        return kErrorSharingViolation;
    // One an interruption left read-only is written over all the same.
    if (partial.IsReadOnly() && chmod(partial.full.c_str(), S_IRUSR | S_IWUSR) != 0)
        return FromErrno(errno);
    if (const ErrorCode fault = CheckFault(FaultOp::Open))
        return fault;
    Descriptor out(open(partial.full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (out.Get() < 0)
        return FromErrno(errno);
    if (!partial.exists)
        Names().Added(partial.parent, partial.name);
    BestEffort(Changed());

    const std::string destination = Join(target.parent, target.asked);
    // A target named like the partial copy is in place once it is whole.
    const bool inPlace = SameFileName(target.asked, partialName);
    ErrorCode error = CopyInto(source, out.Get());
    if (const ErrorCode closed = out.Close(); error == kErrorSuccess)
        error = closed;
    if (error == kErrorSuccess && !inPlace) {
        KillPointHere();
        error = PutInPlace(partial.full, destination);
    }
    if (error != kErrorSuccess) {
        if (unlink(partial.full.c_str()) == 0)
            Names().Removed(partial.parent, partial.name);
        return error;
    }
    if (!inPlace) {
        Names().Removed(partial.parent, partial.name);
        Names().Added(target.parent, target.asked);
        BestEffort(Changed());
    }
    // The target is in place; should the system lose that, the source must
    // still be there. A failure from here on leaves both whole.
    if (const ErrorCode synced = SyncFolder(target.parent))
        return synced;
    KillPointHere();
    if (unlink(source.full.c_str()) != 0)
        return FromErrno(errno);
    Names().Removed(source.parent, source.name);
    return Changed();
}

} // namespace

bool FileExists(const std::string& path)
{
    if (BeginOperation(FaultOp::Exists) != kErrorSuccess)
        return false;
    Location where;
    return LocateFile(path, where) == kErrorSuccess && where.exists && !where.IsFolder();
}

bool FolderExists(const std::string& path)
{
    if (BeginOperation(FaultOp::Exists) != kErrorSuccess)
        return false;
    Location where;
    return Locate(path, kMaxPath, where) == kErrorSuccess && where.IsFolder();
}

ErrorCode ListFolders(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    if (const ErrorCode fault = BeginOperation(FaultOp::Exists))
        return fault;
    Location where;
    if (const ErrorCode error = Locate(folder, kMaxPath, where))
        return error;
    if (!where.exists || !where.IsFolder())
        return kErrorPathNotFound;
    const ErrorCode result = WalkFolder(
        where.full, 0, [&](const std::string& name, const struct stat& info, ErrorCode stated) {
            if (stated == kErrorSuccess && S_ISDIR(info.st_mode))
                names.push_back(name);
            return kErrorSuccess;
        });
    std::sort(names.begin(), names.end());
    return result;
}

namespace {

// One attempt of MoveOneFile, as the system's move answers.
[[nodiscard]] ErrorCode MoveOnce(const std::string& from, const std::string& to,
                                 const char* partialName)
{
    if (MovedAsSpelled(from, to))
        return Changed();
    Location source;
    if (const ErrorCode error = Locate(from, kMaxPath, source))
        return error;
    if (!source.exists)
        return kErrorFileNotFound;
    if (const ErrorCode held = ClashAt(source, kDelete))
        return held;
    // Windows moves no folder that holds an open file.
    if (source.IsFolder() && Handles().HeldUnder(source.full))
        return kErrorAccessDenied;
    Location target;
    if (const ErrorCode error = Locate(to, kMaxPath, target, Expect::NewName))
        return error;
    // A new spelling of the same name is a rename, as on Windows.
    if (target.exists && !SameEntry(source, target))
        return kErrorAlreadyExists;
    const std::string destination = Join(target.parent, target.asked);
    if (destination == source.full)
        return Changed();

    if (RenameNoReplace(source.full, destination) != 0) {
        if (errno == EXDEV)
            return MoveAcross(source, target, partialName);
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without RENAME_NOREPLACE: the check above stands in.
            struct stat info {};
            if (!SameEntry(source, target) && lstat(destination.c_str(), &info) == 0)
                return kErrorAlreadyExists;
            if (rename(source.full.c_str(), destination.c_str()) != 0)
                return FromErrno(errno);
        } else {
            return FromErrno(errno);
        }
    }
    if (S_ISDIR(source.info.st_mode)) {
        Names().Forget(source.full);
        Working().Forget();
    }
    Names().Removed(source.parent, source.name);
    Names().Added(target.parent, target.asked);
    return Changed();
}

} // namespace

ErrorCode MoveOneFile(const std::string& from, const std::string& to, const char* partialName)
{
    if (const ErrorCode fault = BeginChange(FaultOp::Move))
        return fault;
    return Retried([&] { return MoveOnce(from, to, partialName); });
}

ErrorCode ReplaceOneFile(const std::string& from, const std::string& to)
{
    if (const ErrorCode fault = BeginChange(FaultOp::Replace))
        return fault;
    Location source;
    if (const ErrorCode error = LocateFile(from, source))
        return error;
    if (!source.exists)
        return kErrorFileNotFound;
    if (source.IsFolder())
        return kErrorAccessDenied;
    Location target;
    if (const ErrorCode error = LocateFile(to, target))
        return error;
    if (target.IsFolder() || target.IsReadOnly())
        return kErrorAccessDenied;
    // Over an existing file its spelling stays: no second spelling appears.
    const std::string destination = target.exists ? target.full : Join(target.parent, target.asked);
    bool replaced = false;
    if (const ErrorCode error = Retried([&] {
            if (const ErrorCode held = ClashAt(source, kDelete))
                return held;
            if (SameEntry(source, target))
                return kErrorSuccess;
            if (target.exists && Handles().Held(target.info))
                return kErrorAccessDenied;
            if (rename(source.full.c_str(), destination.c_str()) != 0)
                return FromErrno(errno);
            replaced = true;
            return kErrorSuccess;
        }))
        return error;
    if (!replaced)
        return Changed();
    Names().Removed(source.parent, source.name);
    Names().Added(target.parent, target.name);
    // The replacement has happened: making the folder's record durable too
    // is worth a try, but its failure must not report the replace as failed.
    BestEffort(SyncFolder(target.parent));
    return Changed();
}

ErrorCode DeleteOneFile(const std::string& path)
{
    if (const ErrorCode fault = BeginChange(FaultOp::Delete))
        return fault;
    Location where;
    if (const ErrorCode error = LocateChangeable(path, where))
        return error;
    if (const ErrorCode error = Retried([&] {
            if (const ErrorCode held = ClashAt(where, kDelete))
                return held;
            return unlink(where.full.c_str()) == 0 ? kErrorSuccess : FromErrno(errno);
        }))
        return error;
    Names().Removed(where.parent, where.name);
    return Changed();
}

ErrorCode CreateFolder(const std::string& path)
{
    if (const ErrorCode fault = BeginChange(FaultOp::CreateFolder))
        return fault;
    Location where;
    if (const ErrorCode error = Locate(path, kMaxPath, where, Expect::NewName))
        return error;
    if (where.exists)
        return kErrorAlreadyExists;
    if (mkdir(where.full.c_str(), 0777) != 0)
        return FromErrno(errno);
    Names().Added(where.parent, where.name);
    return Changed();
}

ErrorCode RemoveFolder(const std::string& path)
{
    if (const ErrorCode fault = BeginChange(FaultOp::RemoveFolder))
        return fault;
    Location where;
    if (const ErrorCode error = Locate(path, kMaxPath, where))
        return error;
    if (!where.exists)
        return kErrorFileNotFound;
    if (!where.IsFolder())
        return kErrorDirectory;
    if (const ErrorCode error = Retried([&] {
            if (rmdir(where.full.c_str()) == 0)
                return kErrorSuccess;
            return errno == EEXIST ? kErrorDirNotEmpty : FromErrno(errno);
        }))
        return error;
    Names().Forget(where.full);
    Working().Forget();
    Names().Removed(where.parent, where.name);
    return Changed();
}

ErrorCode SetReadOnly(const std::string& path, bool readOnly)
{
    KillPointHere();
    Names().BeginOperation();
    Location where;
    if (const ErrorCode error = Locate(path, kMaxPath, where))
        return error;
    if (!where.exists)
        return kErrorFileNotFound;
    const mode_t mode = readOnly ? where.info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                 : where.info.st_mode | S_IWUSR;
    if (chmod(where.full.c_str(), mode & 07777) != 0)
        return FromErrno(errno);
    return Changed();
}

bool IsReadOnly(const std::string& path)
{
    Names().BeginOperation();
    Location where;
    return Locate(path, kMaxPath, where) == kErrorSuccess && where.IsReadOnly();
}

ErrorCode GetAttributes(const std::string& path, FileAttributes& attributes)
{
    attributes = {};
    Location where;
    if (const ErrorCode error = LocateExisting(FaultOp::Attributes, path, where))
        return error;
    return ReadAttributes(where.full, -1, attributes);
}

ErrorCode SetAttributes(const std::string& path, FileAttributes attributes)
{
    if (const ErrorCode fault = BeginChange(FaultOp::Attributes))
        return fault;
    Location where;
    if (const ErrorCode error = LocateExistingFile(path, where))
        return error;
    // Setting a user extended attribute needs the right to write the file,
    // which a read-only one lacks for a moment; Windows sets them all the
    // same.
    const bool readOnly = where.IsReadOnly();
    if (readOnly && chmod(where.full.c_str(), (where.info.st_mode | S_IWUSR) & 07777) != 0)
        return FromErrno(errno);
    const ErrorCode error = WriteAttributes(where.full, -1, attributes);
    if (readOnly && chmod(where.full.c_str(), where.info.st_mode & 07777) != 0 &&
        error == kErrorSuccess)
        return FromErrno(errno);
    if (error != kErrorSuccess)
        return error;
    return Changed();
}

ErrorCode SetLastWriteTime(const std::string& path, std::int64_t lastWrite)
{
    if (const ErrorCode fault = BeginChange(FaultOp::Attributes))
        return fault;
    Location where;
    if (const ErrorCode error = LocateExistingFile(path, where))
        return error;
    // From 100-ns units since 1601 to the system's, rounded down.
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    constexpr std::int64_t kTicksPerSecond = 10000000;
    const std::int64_t sinceEpoch = lastWrite - kTicksFrom1601To1970;
    std::int64_t seconds = sinceEpoch / kTicksPerSecond;
    std::int64_t ticks = sinceEpoch % kTicksPerSecond;
    if (ticks < 0) {
        --seconds;
        ticks += kTicksPerSecond;
    }
    struct timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = static_cast<long>(ticks * 100);
    if (utimensat(AT_FDCWD, where.full.c_str(), times, 0) != 0)
        return FromErrno(errno);
    return Changed();
}

ErrorCode CheckCanChange(const std::string& path)
{
    detail::Progress();
    if (const ErrorCode fault = BeginOperation(FaultOp::Check))
        return fault;
    Location where;
    if (const ErrorCode error = LocateChangeable(path, where))
        return error;
    return Retried([&] {
        if (const ErrorCode held = ClashAt(where, kWrite | kDelete))
            return held;
        // Writing needs the right to the file; moving or deleting it, to its
        // folder.
        if (access(where.full.c_str(), W_OK) != 0 || access(where.parent.c_str(), W_OK | X_OK) != 0)
            return FromErrno(errno);
        return kErrorSuccess;
    });
}

namespace {

// 100-ns units since 1601, as Windows counts file times.
std::int64_t WindowsTime(const struct timespec& time)
{
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    return (static_cast<std::int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000 +
           time.tv_nsec / 100;
}

FileStamp StampFrom(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_size), WindowsTime(info.st_mtim)};
}

// Appends the files under the folder `full` (a path on disk), named from
// `prefix` on.
[[nodiscard]] ErrorCode ListInto(const std::string& full, const std::string& prefix,
                                 std::vector<ListedFile>& files)
{
    return WalkFolder(full, AT_SYMLINK_NOFOLLOW,
                      [&](const std::string& name, const struct stat& info, ErrorCode stated) {
                          if (stated != kErrorSuccess)
                              return stated;
                          if (S_ISDIR(info.st_mode))
                              return ListInto(Join(full, name), prefix + name + "\\", files);
                          files.push_back({prefix + name, StampFrom(info)});
                          return kErrorSuccess;
                      });
}

} // namespace

ErrorCode StampOf(const std::string& path, FileStamp& stamp)
{
    stamp = {};
    if (const ErrorCode fault = BeginOperation(FaultOp::Exists))
        return fault;
    Location where;
    if (const ErrorCode error = LocateExistingFile(path, where))
        return error;
    stamp = StampFrom(where.info);
    return kErrorSuccess;
}

ErrorCode IdentityOf(const std::string& path, FileIdentity& identity)
{
    identity = {};
    Location where;
    if (const ErrorCode error = LocateExisting(FaultOp::Exists, path, where))
        return error;
    identity.volume = static_cast<std::uint64_t>(where.info.st_dev);
    identity.index = static_cast<std::uint64_t>(where.info.st_ino);
    return kErrorSuccess;
}

ErrorCode FinalPathOf(const std::string& path, std::string& finalPath)
{
    finalPath.clear();
    Location where;
    if (const ErrorCode error = LocateExisting(FaultOp::Exists, path, where))
        return error;
    char* resolved = realpath(where.full.c_str(), nullptr);
    if (resolved == nullptr)
        return FromErrno(errno);
    finalPath = resolved;
    std::free(resolved);
    return kErrorSuccess;
}

ErrorCode ListFiles(const std::string& folder, std::vector<ListedFile>& files)
{
    files.clear();
    if (const ErrorCode fault = BeginOperation(FaultOp::Exists))
        return fault;
    Location where;
    if (const ErrorCode error = Locate(folder, kMaxPath, where))
        return error;
    if (!where.exists || !where.IsFolder())
        return kErrorPathNotFound;
    const ErrorCode error = ListInto(where.full, "", files);
    std::sort(files.begin(), files.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
    return error;
}

namespace detail {

ErrorCode ReadFolder(const std::string& folder, FolderListing& listing)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::Exists))
        return fault;
    Location where;
    if (const ErrorCode error = Locate(folder.empty() ? "." : folder, kMaxPath, where))
        return error;
    if (!where.exists || !where.IsFolder())
        return kErrorPathNotFound;
    listing.full_ = where.full == "/" ? where.full : where.full + "/";
    // Moving or deleting a file needs the right to its folder.
    if (access(where.full.c_str(), W_OK | X_OK) != 0)
        listing.folderRefusal_ = FromErrno(errno);
    // Followed as a look-up follows them; a name whose stat fails is left to
    // a look-up of its own.
    return WalkFolder(
        where.full, 0, [&](const std::string& name, const struct stat& info, ErrorCode stated) {
            if (stated == kErrorSuccess)
                listing.Add(name, S_ISDIR(info.st_mode), (info.st_mode & S_IWUSR) == 0,
                            S_ISDIR(info.st_mode) ? FileStamp{} : StampFrom(info));
            return kErrorSuccess;
        });
}

} // namespace detail

ErrorCode FolderListing::CheckCanChange(const FolderEntry& entry) const
{
    // An open File of ours might hold it: the look-up of its own tells.
    if (Handles().Any())
        return fs::CheckCanChange(std::string(full_).append(entry.name));
    detail::Progress();
    if (const ErrorCode fault = BeginOperation(FaultOp::Check))
        return fault;
    if (entry.isFolder || entry.readOnly)
        return kErrorAccessDenied;
    if (access((std::string(full_).append(entry.name)).c_str(), W_OK) != 0)
        return FromErrno(errno);
    return folderRefusal_;
}

bool FitsPathLimit(const std::string& path)
{
    // Checked here, as a drive path fails before its NUL bytes are looked at.
    if (path.find('\0') != std::string::npos)
        return false;
    Names().BeginOperation();
    Spelled spelled;
    return Spell(path, kMaxPath, spelled) != kErrorFilenameTooLong;
}

// ---------------------------------------------------------------------------
// File.

namespace {

// A File's new descriptor, opened by the path `full`, recorded as a handle
// that does `access` and shares reading (FILE_SHARE_READ). Its identity is
// taken from the descriptor, not from the lookup: the name may have changed
// hands in between. Closed when that fails.
[[nodiscard]] ErrorCode Record(int fd, const std::string& full, unsigned access)
{
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const ErrorCode error = FromErrno(errno);
        close(fd);
        return error;
    }
    Handles().Add(fd, info, full, access, kRead);
    return kErrorSuccess;
}

// Closes a File's descriptor and forgets its handle.
int Release(int fd)
{
    Handles().Remove(fd);
    Pending().Refresh();
    return close(fd);
}

} // namespace

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            Release(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File()
{
    if (fd_ >= 0)
        Release(fd_);
}

ErrorCode File::OpenRead(const std::string& path, File& file)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::Open))
        return fault;
    Location where;
    if (const ErrorCode error = LocateFile(path, where))
        return error;
    if (!where.exists)
        return kErrorFileNotFound;
    if (where.IsFolder())
        return kErrorAccessDenied;
    if (Handles().Clash(where.info, kRead, kRead))
        return kErrorSharingViolation;
    const int fd = open(where.full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FromErrno(errno);
    if (const ErrorCode error = Record(fd, where.full, kRead))
        return error;
    file = File();
    file.fd_ = fd;
    return kErrorSuccess;
}

ErrorCode File::OpenWrite(const std::string& path, File& file)
{
    KillPointHere();
    if (const ErrorCode fault = BeginOperation(FaultOp::Open))
        return fault;
    Location where;
    if (const ErrorCode error = LocateFile(path, where))
        return error;
    // Windows writes over no hidden or system file opened as a normal one.
    if (where.IsFolder() || where.IsReadOnly() || (where.exists && HiddenOrSystem(where.full)))
        return kErrorAccessDenied;
    const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | (where.exists ? 0 : O_CREAT);
    int fd = -1;
    if (const ErrorCode error = Retried([&] {
            if (where.exists && Handles().Clash(where.info, kWrite, kRead))
                return kErrorSharingViolation;
            fd = open(where.full.c_str(), flags, 0666);
            return fd < 0 ? FromErrno(errno) : kErrorSuccess;
        }))
        return error;
    if (!where.exists)
        Names().Added(where.parent, where.name);
    if (const ErrorCode error = Record(fd, where.full, kWrite))
        return error;
    file = File();
    file.fd_ = fd;
    return Changed();
}

bool File::IsOpen() const noexcept
{
    return fd_ >= 0;
}

ErrorCode File::Read(void* buffer, std::size_t size, std::size_t& done)
{
    done = 0;
    detail::Progress();
    if (const ErrorCode fault = CheckFault(FaultOp::Read))
        return fault;
    if (fd_ < 0)
        return kErrorInvalidHandle;
    for (;;) {
        const ssize_t got = read(fd_, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FromErrno(errno);
        done = static_cast<std::size_t>(got);
        return kErrorSuccess;
    }
}

ErrorCode File::Write(const void* buffer, std::size_t size)
{
    return WriteChange(fd_, static_cast<const char*>(buffer), size);
}

ErrorCode File::Flush()
{
    if (const ErrorCode fault = CheckFault(FaultOp::Flush))
        return fault;
    if (fd_ < 0)
        return kErrorInvalidHandle;
    if (fsync(fd_) != 0)
        return FromErrno(errno);
    Pending().Flushed(fd_);
    return kErrorSuccess;
}

ErrorCode File::Close()
{
    if (const ErrorCode fault = CheckFault(FaultOp::Close))
        return fault;
    if (fd_ < 0)
        return kErrorInvalidHandle;
    const int fd = std::exchange(fd_, -1);
    // Linux releases the descriptor even when close reports EINTR.
    if (Release(fd) != 0 && errno != EINTR)
        return FromErrno(errno);
    return kErrorSuccess;
}

} // namespace ks::fs
