// The parts of the file system that are the same on every platform.

#include "fs/FileSystem.h"

#include "fs/Paths.h"
#include "fs/Unicode.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ks::fs {
namespace {

ProgressHook progressHook = nullptr;

} // namespace

void SetProgressHook(ProgressHook hook)
{
    progressHook = hook;
}

void detail::Progress()
{
    if (progressHook != nullptr)
        progressHook();
}

ErrorCode ListFiles(const std::string& folder, std::vector<std::string>& files)
{
    std::vector<ListedFile> listed;
    const ErrorCode error = ListFiles(folder, listed);
    files.clear();
    files.reserve(listed.size());
    for (ListedFile& file : listed)
        files.push_back(std::move(file.name));
    return error;
}

namespace {

// Ordered as the file system compares names: letters without regard to case
// (Folded, fs/Paths.h).
int CompareFolded(std::string_view a, std::string_view b)
{
    if (!IsAscii(a) || !IsAscii(b)) {
        // The same order as below for the ASCII letters, which both fold
        // into small ones: one order for all names.
        const auto key = [](std::string_view name) {
            std::string folded = Folded(std::string(name));
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return folded;
        };
        const int order = key(a).compare(key(b));
        return order < 0 ? -1 : order == 0 ? 0 : 1;
    }
    const auto fold = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a')
                                    : static_cast<unsigned char>(c);
    };
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) < fold(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// A name that a look-up reads as it is spelt: no other folder, stream or
// drive, no wildcard, nothing that Windows strips or resolves.
bool PlainName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return IsDelimiter(c) || c == ':' || NoNameHolds(c); });
}

// Whether `name` has the form of an 8.3 short name: a look-up finds a file
// by its short name as well as by its own (FindFirstFileEx's basic listing
// gives no short names).
bool MayBeShortName(const std::string& name)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos)
        return Utf16Length(name) <= 8;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    return extension.find('.') == std::string_view::npos && Utf16Length(name.substr(0, dot)) <= 8 &&
           Utf16Length(extension) <= 3;
}

} // namespace

std::optional<std::size_t> FolderListing::IndexOf(const std::string& name) const
{
    if (!Fits(name))
        return std::nullopt;
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), name,
                                        [](const FolderEntry& entry, std::string_view key) {
                                            return CompareFolded(entry.name, key) < 0;
                                        });
    if (first == entries_.end() || CompareFolded(first->name, name) != 0)
        return std::nullopt;
    // Two spellings of one name (only a POSIX folder can hold them): which
    // one a look-up finds is for the look-up to say.
    if (const auto next = first + 1; next != entries_.end() && CompareFolded(next->name, name) == 0)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(first - entries_.begin());
    if (forgotten_[index])
        return std::nullopt;
    return index;
}

const FolderEntry* FolderListing::Find(const std::string& name) const
{
    const auto index = IndexOf(name);
    return index ? &entries_[*index] : nullptr;
}

bool FolderListing::Lacks(const std::string& name) const
{
    if (!allAscii_ || !IsAscii(name) || !Fits(name) || MayBeShortName(name))
        return false;
    const auto first = std::lower_bound(entries_.begin(), entries_.end(), name,
                                        [](const FolderEntry& entry, std::string_view key) {
                                            return CompareFolded(entry.name, key) < 0;
                                        });
    return first == entries_.end() || CompareFolded(first->name, name) != 0;
}

void FolderListing::Add(const std::string& name, bool isFolder, bool readOnly, FileStamp stamp)
{
    nameStarts_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_.insert(names_.end(), name.begin(), name.end());
    entries_.push_back({std::string_view(), isFolder, readOnly, stamp});
    allAscii_ = allAscii_ && IsAscii(name);
}

bool FolderListing::Fits(const std::string& name) const
{
    // A folder that could not be listed tells nothing of its paths.
    if (full_.empty())
        return false;
    const std::size_t units = Utf16Length(name);
    return PlainName(name) && givenPrefix_ + units < kMaxPathUnits &&
           fullUnits_ + units < kMaxPathUnits;
}

void FolderListing::Forget(const std::string& name)
{
    if (const auto index = IndexOf(name))
        forgotten_[*index] = true;
}

ErrorCode ListFolder(const std::string& folder, FolderListing& listing)
{
    listing = FolderListing();
    if (const ErrorCode error = detail::ReadFolder(folder, listing)) {
        listing = FolderListing();
        return error;
    }
    listing.givenPrefix_ =
        folder.empty() ? 0 : Utf16Length(folder) + (IsDelimiter(folder.back()) ? 0 : 1);
    listing.fullUnits_ = Utf16Length(listing.full_);
    // The names in place, now that their buffer is whole.
    listing.nameStarts_.push_back(static_cast<std::uint32_t>(listing.names_.size()));
    listing.names_.shrink_to_fit();
    for (std::size_t i = 0; i < listing.entries_.size(); ++i)
        listing.entries_[i].name =
            std::string_view(listing.names_.data() + listing.nameStarts_[i],
                             listing.nameStarts_[i + 1] - listing.nameStarts_[i]);
    listing.nameStarts_ = {};
    std::sort(listing.entries_.begin(), listing.entries_.end(),
              [](const FolderEntry& a, const FolderEntry& b) {
                  const int folded = CompareFolded(a.name, b.name);
                  return folded != 0 ? folded < 0 : a.name < b.name;
              });
    listing.forgotten_.assign(listing.entries_.size(), false);
    return kErrorSuccess;
}

ErrorCode ForceFolders(const std::string& path)
{
    if (path.empty())
        return kErrorCannotMake;
    std::string folder = path;
    if (IsDelimiter(folder.back()))
        folder.pop_back();
    // A drive root ("C:", "\") or a bare delimiter needs no making.
    if (folder.size() < 3 || FolderExists(folder) || FolderOf(folder, true) == folder)
        return kErrorSuccess;
    if (const ErrorCode parent = ForceFolders(FolderOf(folder, true)))
        return parent;
    return CreateFolder(folder);
}

} // namespace ks::fs

namespace ks::fs {

ErrorCode AreOneFile(const std::string& a, const std::string& b, bool& one)
{
    one = false;
    FileIdentity first;
    FileIdentity second;
    if (const ErrorCode error = IdentityOf(a, first))
        return MeansMissing(error) ? kErrorSuccess : error;
    if (const ErrorCode error = IdentityOf(b, second))
        return MeansMissing(error) ? kErrorSuccess : error;
    one = SameFile(first, a, second, b);
    return kErrorSuccess;
}

bool SameFile(const FileIdentity& a, const std::string& pathA, const FileIdentity& b,
              const std::string& pathB)
{
    // A volume that numbers no files tells nothing by its index: there only
    // the path itself can tell.
    if (a.index != 0 && b.index != 0)
        return a == b;
    return SameFileName(WithoutFinalDelimiter(FullPathName(pathA)),
                        WithoutFinalDelimiter(FullPathName(pathB)));
}

} // namespace ks::fs
