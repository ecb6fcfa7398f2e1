#include "fs/posix/PathLookup.h"

#include "fs/Paths.h"
#include "fs/Unicode.h"
#include "fs/posix/ErrnoCodes.h"

#include <cerrno>
#include <utility>

namespace ks::fs::posix {

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

NameCache& Names()
{
    static NameCache cache;
    return cache;
}

WorkingFolder& Working()
{
    static WorkingFolder folder;
    return folder;
}

void PathNames::Append(const std::string& path, bool windowsForm)
{
    const auto isDelimiter = [windowsForm](char c) {
        return c == '/' || (windowsForm && c == '\\');
    };
    const std::size_t size = path.size();
    std::size_t begin = 0;
    while (begin < size) {
        if (isDelimiter(path[begin])) {
            ++begin;
            continue;
        }
        std::size_t end = begin + 1;
        while (end < size && !isDelimiter(path[end]))
            ++end;
        const std::size_t length = end - begin;
        if (length == 2 && path[begin] == '.' && path[begin + 1] == '.') {
            if (!starts_.empty()) {
                text_.resize(starts_.back());
                starts_.pop_back();
            }
        } else if (length != 1 || path[begin] != '.') {
            starts_.push_back(text_.size());
            text_ += '/';
            text_.append(path, begin, length);
        }
        begin = end;
    }
}

// Made here, not assigned from a "/" literal at each use: GCC 12 at -O3 warns
// falsely, with -Wrestrict, on such assignments in this file.
std::string PathNames::Folder(std::size_t count) const
{
    return count == 0 ? std::string(1, '/') : text_.substr(0, starts_[count]);
}

std::string PathNames::Name(std::size_t index) const
{
    const std::size_t begin = starts_[index] + 1;
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return text_.substr(begin, end - begin);
}

namespace {

// The last name of `where`, looked up in the kept names of its folder
// (nullptr when they could not be read): names found are checked with a stat.
void SettleLast(const std::string& folder, const FolderNames* names, const std::string& asked,
                Location& where)
{
    where.parent = folder;
    if (const std::string* onDisk = names ? names->Spelling(asked) : nullptr) {
        std::string candidate = Join(folder, *onDisk);
        if (stat(candidate.c_str(), &where.info) == 0) {
            where.name = *onDisk;
            where.full = std::move(candidate);
            where.exists = true;
            return;
        }
    }
    where.info = {};
    where.name = asked;
    where.full = Join(folder, asked);
    where.exists = false;
}

} // namespace

ErrorCode Spell(const std::string& path, std::size_t limit, Spelled& spelled)
{
    if (path.empty() || (path.size() >= 2 && path[1] == ':'))
        return kErrorPathNotFound;
    // A NUL byte would cut the path short at the system call.
    if (path.find('\0') != std::string::npos)
        return kErrorInvalidName;
    // Windows takes no longer path, whatever its full form would be.
    if (Utf16Length(path) >= limit)
        return kErrorFilenameTooLong;
    if (!IsDelimiter(path.front())) {
        if (const ErrorCode error =
                Working().Check(Names().Operation(), spelled.working, spelled.workingInfo))
            return error;
        spelled.names.Append(*spelled.working, false);
    }
    spelled.names.Append(path, true);
    spelled.trailingDelimiter = IsDelimiter(path.back());

    const std::size_t count = spelled.names.Count();
    const std::size_t length = (count == 0 ? 1 : Utf16Length(spelled.names.Text())) +
                               (spelled.trailingDelimiter && count > 0 ? 1 : 0);
    return length >= limit ? kErrorFilenameTooLong : kErrorSuccess;
}

ErrorCode Locate(const std::string& path, std::size_t limit, Location& where, Expect expect)
{
    Spelled spelled;
    if (const ErrorCode error = Spell(path, limit, spelled))
        return error;
    const PathNames& names = spelled.names;
    const std::string& exact = names.Text();
    const std::size_t count = names.Count();
    where.trailingDelimiter = spelled.trailingDelimiter;

    if (count == 0) {
        where.full = names.Folder(0);
        where.parent = where.full;
        where.exists = stat(where.full.c_str(), &where.info) == 0;
        return kErrorSuccess;
    }
    where.asked = names.Name(count - 1);

    // A stat of a folder on the way, the working folder's from this
    // operation when it is that one.
    const auto statFolder = [&](const std::string& folder, struct stat& info) {
        if (spelled.workingInfo != nullptr && folder == *spelled.working)
            info = *spelled.workingInfo;
        else if (stat(folder.c_str(), &info) != 0)
            return false;
        return S_ISDIR(info.st_mode);
    };

    std::string folder = names.Folder(count - 1);
    struct stat folderInfo {};
    bool parentChecked = false; // `folderInfo` is the parent's, looked at already
    if (expect == Expect::NewName) {
        parentChecked = statFolder(folder, folderInfo);
        if (parentChecked) {
            if (const FolderNames* kept = Names().Find(folder, folderInfo)) {
                SettleLast(folder, kept, where.asked, where);
                return kErrorSuccess;
            }
        }
    }

    // The common case: the path exists as spelled.
    if (stat(exact.c_str(), &where.info) == 0) {
        where.full = exact;
        where.parent = std::move(folder);
        where.name = where.asked;
        where.exists = true;
        return kErrorSuccess;
    }
    if (errno != ENOENT && errno != ENOTDIR)
        return FromErrno(errno);

    // The deepest folder on the way that exists as spelled; the rest of the
    // names are resolved through the kept names of their folders.
    std::size_t known = count - 1;
    if (!parentChecked) {
        while (!statFolder(folder, folderInfo)) {
            if (known == 0)
                return kErrorPathNotFound;
            folder = names.Folder(--known);
        }
    }
    for (; known + 1 < count; ++known) {
        const FolderNames* kept = Names().Find(folder, folderInfo);
        const std::string* onDisk = kept ? kept->Spelling(names.Name(known)) : nullptr;
        if (onDisk == nullptr)
            return kErrorPathNotFound;
        std::string candidate = Join(folder, *onDisk);
        if (stat(candidate.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
            return kErrorPathNotFound;
        folder = std::move(candidate);
    }
    SettleLast(folder, Names().Find(folder, folderInfo), where.asked, where);
    return kErrorSuccess;
}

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

} // namespace ks::fs::posix
