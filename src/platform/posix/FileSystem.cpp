// The file-system contract on Linux: Windows path forms, letter case that does
// not count, Windows error codes and the read-only attribute, on top of a
// case-sensitive POSIX file system.
//
// Paths: "\" and "/" both separate names. A path that starts with a drive
// ("C:...") names nothing here and fails with kErrorPathNotFound (FileExists
// and FolderExists say false). A path is made absolute against the working
// folder and "." and ".." are resolved by name, as Windows does, before it is
// looked up; its absolute length is what the path limit applies to.
//
// Letter case: each name is first tried exactly as given (one stat). Only on a
// miss is it resolved through the names of its folder, folded to lower case
// (ASCII letters only). The names of a folder are read once and kept, keyed by
// the folder's path; our own creations, moves and deletions update them. A
// folder's kept names are read again whenever its inode, size or change times
// differ from what we recorded after our last look at it, so changes made by
// other programs are seen. The one gap: another program's change that lands
// within the same timestamp tick as our last look, and leaves the folder's
// size alone, goes unseen until the folder changes again. Kernels from 6.13 on
// give such a change a later fine-grained time (we have just asked for the
// time), which closes the gap on ext4 and tmpfs. Names found are checked with
// a stat, so only a name in another case created in that tick can be missed.
//
// Moving: renameat2 with RENAME_NOREPLACE, so an existing target is never
// overwritten. Across file systems the file is copied (bytes, mode and
// times), synced, and then the source is deleted; a failed copy removes what
// it wrote and leaves the source. A folder is moved within its file system
// only (kErrorNotSameDevice otherwise).
//
// Not modelled: sharing modes (a file open elsewhere can still be deleted or
// replaced), trailing dots and spaces that Windows strips from names, and
// folding of non-ASCII letters. The program runs on one thread; so does this
// layer (no locks).

#include "platform/FileSystem.h"

#include "platform/Faults.h"

#include <array>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ks::platform {
namespace {

// Windows codes this layer reports beyond those of Errors.h.
constexpr ErrorCode kErrorInvalidHandle = 6;
constexpr ErrorCode kErrorNotSameDevice = 17;
constexpr ErrorCode kErrorGenFailure = 31;
constexpr ErrorCode kErrorDirectory = 267; // "The directory name is invalid"
constexpr ErrorCode kErrorIoDevice = 1117;

constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxFolderPath = 248; // CreateDirectory keeps room for an 8.3 name

#ifndef RENAME_NOREPLACE
constexpr unsigned kRenameNoReplace = 1;
#else
constexpr unsigned kRenameNoReplace = RENAME_NOREPLACE;
#endif

ErrorCode FromErrno(int error)
{
    switch (error) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return kErrorAccessDenied;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrorDiskFull;
    case EEXIST: return kErrorAlreadyExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case EBUSY: return kErrorSharingViolation;
    case EXDEV: return kErrorNotSameDevice;
    case ELOOP: return kErrorInvalidName;
    case EIO: return kErrorIoDevice;
    default: return kErrorGenFailure;
    }
}

bool IsDelimiter(char c)
{
    return c == '\\' || c == '/';
}

std::string Fold(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// ---------------------------------------------------------------------------
// The kept names of folders.

struct FolderStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::array<long long, 4> times{};

    bool operator==(const FolderStamp&) const = default;
};

FolderStamp StampOf(const struct stat& info)
{
    return FolderStamp{
        info.st_dev,
        info.st_ino,
        info.st_size,
        {info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec}};
}

struct FolderNames {
    FolderStamp stamp;
    unsigned long long checkedIn = 0; // the operation that last confirmed `stamp`
    bool spellingsClash = false;      // two names on disk fold alike
    std::unordered_map<std::string, std::string> byFolded;
};

class NameCache {
public:
    void BeginOperation() { ++operation_; }

    // The name on disk that folds like `folded`, or nullptr.
    const std::string* Find(const std::string& folder, const struct stat& info,
                            const std::string& folded)
    {
        auto it = folders_.find(folder);
        const FolderStamp stamp = StampOf(info);
        if (it == folders_.end() || it->second.stamp != stamp) {
            if (it == folders_.end() && folders_.size() >= kMaxFolders)
                folders_.clear();
            FolderNames names;
            if (!Scan(folder, names)) {
                if (it != folders_.end())
                    folders_.erase(it);
                return nullptr;
            }
            // Stamped as it was before reading: a change during the scan is
            // then caught by the next look.
            names.stamp = stamp;
            it = folders_.insert_or_assign(folder, std::move(names)).first;
        }
        it->second.checkedIn = operation_;
        const auto name = it->second.byFolded.find(folded);
        return name == it->second.byFolded.end() ? nullptr : &name->second;
    }

    // Our own change of a folder. Kept names that this operation has not
    // confirmed may be stale; they are dropped rather than patched.
    void Added(const std::string& folder, const std::string& name)
    {
        if (FolderNames* names = Confirmed(folder)) {
            names->byFolded.emplace(Fold(name), name);
            Restamp(folder);
        }
    }

    void Removed(const std::string& folder, const std::string& name)
    {
        if (FolderNames* names = Confirmed(folder)) {
            const auto it = names->byFolded.find(Fold(name));
            if (names->spellingsClash) {
                folders_.erase(folder); // another spelling may still be there
                return;
            }
            if (it != names->byFolded.end() && it->second == name)
                names->byFolded.erase(it);
            Restamp(folder);
        }
    }

    // A folder that was removed or moved, with everything below it.
    void Forget(const std::string& folder)
    {
        const std::string below = folder + "/";
        std::erase_if(folders_, [&](const auto& entry) {
            return entry.first == folder || entry.first.starts_with(below);
        });
    }

private:
    static constexpr std::size_t kMaxFolders = 64;

    static bool Scan(const std::string& folder, FolderNames& names)
    {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr)
            return false;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const auto [it, added] = names.byFolded.emplace(Fold(name), name);
            if (!added) {
                names.spellingsClash = true;
                if (name < it->second) // the same choice whatever the order on disk
                    it->second = name;
            }
        }
        closedir(dir);
        return true;
    }

    FolderNames* Confirmed(const std::string& folder)
    {
        const auto it = folders_.find(folder);
        if (it == folders_.end())
            return nullptr;
        if (it->second.checkedIn != operation_) {
            folders_.erase(it);
            return nullptr;
        }
        return &it->second;
    }

    void Restamp(const std::string& folder)
    {
        struct stat info {};
        if (stat(folder.c_str(), &info) == 0)
            folders_[folder].stamp = StampOf(info);
        else
            folders_.erase(folder);
    }

    std::unordered_map<std::string, FolderNames> folders_;
    unsigned long long operation_ = 0;
};

NameCache& Names()
{
    static NameCache cache;
    return cache;
}

// ---------------------------------------------------------------------------
// Finding a path on disk.

struct Location {
    std::string full;   // the path on disk (the last name as asked when it does not exist)
    std::string parent; // the folder that holds it, on disk
    std::string name;   // the last name: as on disk, or as asked when it does not exist
    std::string asked;  // the last name as asked
    bool exists = false;
    bool trailingDelimiter = false;
    struct stat info {};

    bool IsFolder() const { return exists && S_ISDIR(info.st_mode); }
    bool IsReadOnly() const { return exists && (info.st_mode & S_IWUSR) == 0; }
};

// Resolves `path` as Windows would: fails with kErrorPathNotFound when a
// folder on the way is missing, kErrorFilenameTooLong when the full path
// reaches `limit`; a missing last name is no failure (`exists` is false).
ErrorCode Locate(const std::string& path, std::size_t limit, Location& where)
{
    if (path.empty() || (path.size() >= 2 && path[1] == ':'))
        return kErrorPathNotFound;

    std::string absolute;
    if (!IsDelimiter(path.front())) {
        std::array<char, PATH_MAX> cwd{};
        if (getcwd(cwd.data(), cwd.size()) == nullptr)
            return FromErrno(errno);
        absolute = cwd.data();
        absolute += '/';
    }
    absolute += path;

    std::vector<std::string> names;
    std::string name;
    for (std::size_t i = 0; i <= absolute.size(); ++i) {
        if (i < absolute.size() && !IsDelimiter(absolute[i])) {
            name += absolute[i];
            continue;
        }
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(std::move(name));
        }
        name.clear();
    }
    where.trailingDelimiter = IsDelimiter(path.back());

    std::string exact;
    for (const auto& part : names)
        exact += "/" + part;
    const std::size_t length =
        (exact.empty() ? 1 : exact.size()) + (where.trailingDelimiter && !names.empty() ? 1 : 0);
    if (length >= limit)
        return kErrorFilenameTooLong;

    if (names.empty()) {
        where.full = where.parent = "/";
        where.exists = stat("/", &where.info) == 0;
        return kErrorSuccess;
    }
    where.asked = names.back();

    // The common case: the path exists as spelled.
    if (stat(exact.c_str(), &where.info) == 0) {
        where.full = exact;
        where.parent = exact.substr(0, exact.size() - names.back().size() - 1);
        if (where.parent.empty())
            where.parent = "/";
        where.name = names.back();
        where.exists = true;
        return kErrorSuccess;
    }
    if (errno != ENOENT && errno != ENOTDIR)
        return FromErrno(errno);

    // The deepest folder on the way that exists as spelled; the rest of the
    // names are resolved through the kept names of their folders.
    std::size_t known = names.size() - 1;
    std::string folder;
    struct stat folderInfo {};
    for (;; --known) {
        folder.clear();
        for (std::size_t i = 0; i < known; ++i)
            folder += "/" + names[i];
        if (folder.empty())
            folder = "/";
        if (stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode))
            break;
        if (known == 0)
            return kErrorPathNotFound;
    }
    for (std::size_t i = known; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        const std::string* onDisk = Names().Find(folder, folderInfo, Fold(names[i]));
        struct stat info {};
        const std::string candidate = onDisk ? Join(folder, *onDisk) : std::string();
        if (onDisk == nullptr || stat(candidate.c_str(), &info) != 0) {
            if (!last)
                return kErrorPathNotFound;
            where.parent = folder;
            where.name = names[i];
            where.full = Join(folder, names[i]);
            where.exists = false;
            return kErrorSuccess;
        }
        if (last) {
            where.parent = folder;
            where.name = *onDisk;
            where.full = candidate;
            where.info = info;
            where.exists = true;
            return kErrorSuccess;
        }
        if (!S_ISDIR(info.st_mode))
            return kErrorPathNotFound;
        folder = candidate;
        folderInfo = info;
    }
    return kErrorPathNotFound; // not reached: the loop returns at the last name
}

// Locates a file to act on: a trailing delimiter cannot name a file.
ErrorCode LocateFile(const std::string& path, Location& where)
{
    const ErrorCode error = Locate(path, kMaxPath, where);
    if (error == kErrorSuccess && where.trailingDelimiter && !where.IsFolder())
        return kErrorInvalidName;
    return error;
}

bool SameEntry(const Location& a, const Location& b)
{
    return a.exists && b.exists && a.info.st_dev == b.info.st_dev &&
           a.info.st_ino == b.info.st_ino && a.parent == b.parent && Fold(a.name) == Fold(b.name);
}

ErrorCode SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FromErrno(errno);
    const ErrorCode error = fsync(fd) == 0 ? kErrorSuccess : FromErrno(errno);
    close(fd);
    return error;
}

ErrorCode WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return FromErrno(errno);
        if (written == 0)
            return kErrorDiskFull;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return kErrorSuccess;
}

// The cross-file-system half of a move: the target is complete and on disk
// before the source goes, and nothing of it stays when a step fails.
ErrorCode CopyThenDelete(const Location& from, const std::string& to)
{
    if (S_ISDIR(from.info.st_mode))
        return kErrorNotSameDevice;
    const int source = open(from.full.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return FromErrno(errno);
    const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (target < 0) {
        const ErrorCode error = FromErrno(errno);
        close(source);
        return error;
    }
    ErrorCode error = kErrorSuccess;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = FromErrno(errno);
        if (got <= 0)
            break;
        error = WriteAll(target, buffer.data(), static_cast<std::size_t>(got));
        if (error != kErrorSuccess)
            break;
    }
    const struct timespec times[2] = {from.info.st_atim, from.info.st_mtim};
    if (error == kErrorSuccess && (fchmod(target, from.info.st_mode & 07777) != 0 ||
                                   futimens(target, times) != 0 || fsync(target) != 0))
        error = FromErrno(errno);
    if (close(target) != 0 && error == kErrorSuccess)
        error = FromErrno(errno);
    close(source);
    const std::string folder = to.substr(0, to.find_last_of('/') + 1);
    if (error == kErrorSuccess)
        error = SyncFolder(folder);
    if (error == kErrorSuccess && unlink(from.full.c_str()) != 0)
        error = FromErrno(errno);
    if (error != kErrorSuccess)
        unlink(to.c_str());
    return error;
}

// Every public operation starts here: the fault seam first, then a new
// operation for the kept names, so that what it confirmed it may update.
ErrorCode BeginOperation(FaultOp op)
{
    Names().BeginOperation();
    return CheckFault(op);
}

long RenameNoReplace(const std::string& from, const std::string& to)
{
    return syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kRenameNoReplace);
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

ErrorCode MoveOneFile(const std::string& from, const std::string& to)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::Move))
        return fault;
    Location source;
    if (const ErrorCode error = Locate(from, kMaxPath, source))
        return error;
    if (!source.exists)
        return kErrorFileNotFound;
    Location target;
    if (const ErrorCode error = Locate(to, kMaxPath, target))
        return error;
    // A new spelling of the same name is a rename, as on Windows.
    if (target.exists && !SameEntry(source, target))
        return kErrorAlreadyExists;
    const std::string destination = Join(target.parent, target.asked);
    if (destination == source.full)
        return kErrorSuccess;

    if (RenameNoReplace(source.full, destination) != 0) {
        if (errno == EXDEV) {
            if (const ErrorCode error = CopyThenDelete(source, destination))
                return error;
        } else if (errno == EINVAL || errno == ENOSYS) {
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
    if (S_ISDIR(source.info.st_mode))
        Names().Forget(source.full);
    Names().Removed(source.parent, source.name);
    Names().Added(target.parent, target.asked);
    return kErrorSuccess;
}

ErrorCode ReplaceOneFile(const std::string& from, const std::string& to)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::Replace))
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
    if (SameEntry(source, target))
        return kErrorSuccess;
    // Over an existing file its spelling stays: no second spelling appears.
    const std::string destination = target.exists ? target.full : Join(target.parent, target.asked);
    if (rename(source.full.c_str(), destination.c_str()) != 0)
        return FromErrno(errno);
    Names().Removed(source.parent, source.name);
    Names().Added(target.parent, target.name);
    return SyncFolder(target.parent);
}

ErrorCode DeleteOneFile(const std::string& path)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::Delete))
        return fault;
    Location where;
    if (const ErrorCode error = LocateFile(path, where))
        return error;
    if (!where.exists)
        return kErrorFileNotFound;
    if (where.IsFolder() || where.IsReadOnly())
        return kErrorAccessDenied;
    if (unlink(where.full.c_str()) != 0)
        return FromErrno(errno);
    Names().Removed(where.parent, where.name);
    return kErrorSuccess;
}

ErrorCode CreateFolder(const std::string& path)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::CreateFolder))
        return fault;
    Location where;
    if (const ErrorCode error = Locate(path, kMaxFolderPath, where))
        return error;
    if (where.exists)
        return kErrorAlreadyExists;
    if (mkdir(where.full.c_str(), 0777) != 0)
        return FromErrno(errno);
    Names().Added(where.parent, where.name);
    return kErrorSuccess;
}

ErrorCode RemoveFolder(const std::string& path)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::RemoveFolder))
        return fault;
    Location where;
    if (const ErrorCode error = Locate(path, kMaxPath, where))
        return error;
    if (!where.exists)
        return kErrorFileNotFound;
    if (!where.IsFolder())
        return kErrorDirectory;
    if (rmdir(where.full.c_str()) != 0)
        return errno == EEXIST ? kErrorDirNotEmpty : FromErrno(errno);
    Names().Forget(where.full);
    Names().Removed(where.parent, where.name);
    return kErrorSuccess;
}

ErrorCode SetReadOnly(const std::string& path, bool readOnly)
{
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
    return kErrorSuccess;
}

bool IsReadOnly(const std::string& path)
{
    Names().BeginOperation();
    Location where;
    return Locate(path, kMaxPath, where) == kErrorSuccess && where.IsReadOnly();
}

// ---------------------------------------------------------------------------

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File()
{
    if (fd_ >= 0)
        close(fd_);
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
    const int fd = open(where.full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FromErrno(errno);
    file = File();
    file.fd_ = fd;
    return kErrorSuccess;
}

ErrorCode File::OpenWrite(const std::string& path, File& file)
{
    if (const ErrorCode fault = BeginOperation(FaultOp::Open))
        return fault;
    Location where;
    if (const ErrorCode error = LocateFile(path, where))
        return error;
    if (where.IsFolder() || where.IsReadOnly())
        return kErrorAccessDenied;
    const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | (where.exists ? 0 : O_CREAT);
    const int fd = open(where.full.c_str(), flags, 0666);
    if (fd < 0)
        return FromErrno(errno);
    if (!where.exists)
        Names().Added(where.parent, where.name);
    file = File();
    file.fd_ = fd;
    return kErrorSuccess;
}

bool File::IsOpen() const noexcept
{
    return fd_ >= 0;
}

ErrorCode File::Read(void* buffer, std::size_t size, std::size_t& done)
{
    done = 0;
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
    if (const ErrorCode fault = CheckFault(FaultOp::Write))
        return fault;
    if (fd_ < 0)
        return kErrorInvalidHandle;
    return WriteAll(fd_, static_cast<const char*>(buffer), size);
}

ErrorCode File::Flush()
{
    if (const ErrorCode fault = CheckFault(FaultOp::Flush))
        return fault;
    if (fd_ < 0)
        return kErrorInvalidHandle;
    return fsync(fd_) == 0 ? kErrorSuccess : FromErrno(errno);
}

ErrorCode File::Close()
{
    if (const ErrorCode fault = CheckFault(FaultOp::Close))
        return fault;
    if (fd_ < 0)
        return kErrorInvalidHandle;
    const int fd = std::exchange(fd_, -1);
    // Linux releases the descriptor even when close reports EINTR.
    if (close(fd) != 0 && errno != EINTR)
        return FromErrno(errno);
    return kErrorSuccess;
}

} // namespace ks::platform
