#pragma once

// The file-system operations the program relies on, with Windows semantics on
// every platform:
//
// - Paths are UTF-8 strings in Windows form: "\" separates names ("/" is
//   accepted too), "C:" starts a drive, and a relative path resolves against
//   the working folder. Any name Windows takes works, in any script.
// - Names match without regard to letter case. Creating or moving onto a name
//   never makes a second spelling of a name that exists: the existing entry is
//   used (and keeps its spelling).
// - Read-only is the Windows attribute (on POSIX: a file without its owner's
//   write bit). These operations refuse to write, replace or delete a
//   read-only file with kErrorAccessDenied themselves, whoever runs them.
// - A path that reaches the limit of Windows' long paths (kMaxPathUnits
//   UTF-16 units, counted in the full form with the "\\?\" before it), as
//   given or in its full form, fails with kErrorFilenameTooLong, however long
//   it is, and one holding a NUL byte (or a byte of no UTF-8 character, on
//   Windows) with kErrorInvalidName; such a file never exists. (Windows
//   takes no longer path as given, even one whose "." and ".." names would
//   make its full form shorter.) The old limit of 260 characters does not
//   apply: every call gets the long form.
// - Failures are reported as Windows error codes (fs/Errors.h): a
//   missing file is kErrorFileNotFound, a missing folder on the way
//   kErrorPathNotFound.
// - Open files are shared as Windows shares them. A File lets others read
//   its file and nothing else: while it is open, the file is not opened for
//   writing, deleted, moved or replaced (kErrorSharingViolation; a replace
//   onto it fails with kErrorAccessDenied, as Windows replaces no open file),
//   nor opened for reading while the File writes (the reader would not share
//   the writing). On POSIX this holds between the handles of this process;
//   on Windows other programs' handles count too (a running game holds its
//   files open).

#include "fs/Errors.h"
#include "fs/Paths.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::fs {

// The most UTF-16 units a path may take, as the system counts it: in full,
// with the "\\?\" before it.
inline constexpr std::size_t kMaxPathUnits = 32767;

// True only for an existing file; a folder of that name counts as missing.
bool FileExists(const std::string& path);

// True only for an existing folder.
bool FolderExists(const std::string& path);

// The names of the folders directly in `folder` (no deeper), spelt as on disk
// and sorted. kErrorPathNotFound when there is no such folder.
[[nodiscard]] ErrorCode ListFolders(const std::string& folder, std::vector<std::string>& names);

// Moves or renames one file or folder. Fails, changing nothing, when the
// source is missing, the target exists (in any letter case) or the target's
// folder is missing; it never replaces.
//
// Onto another file system (another drive) a file is copied, and the copy is
// whole or absent: the bytes go into `partialName` in the target's folder
// (written over when an earlier copy left it there, whatever its attributes),
// which gets the source's last-write time and its read-only, hidden and
// system attributes, is forced to the disk and then put
// in place in one step, never over an existing target; only then is the
// source deleted (read-only or not, as Windows moves read-only files). A
// failure before the copy is in place removes the partial copy, leaves the
// source and returns the error (a full disk is kErrorDiskFull); a failure to
// delete the source leaves both whole copies and returns its error. So an
// interruption leaves the source whole, beside at most a partial
// `partialName` in the target's folder, or the target whole beside the
// source. (The caller names the partial copy: the program writes all its own
// under one name, easy to find and clear after an interruption.)
// A folder moves within its file system only (kErrorNotSameDevice).
[[nodiscard]] ErrorCode MoveOneFile(const std::string& from, const std::string& to,
                                    const char* partialName);

// MoveFileExA with replace-existing and write-through: puts `from` in the
// place of `to` in one atomic step. A read-only target, or a folder, is
// refused.
[[nodiscard]] ErrorCode ReplaceOneFile(const std::string& from, const std::string& to);

// DeleteFileA.
[[nodiscard]] ErrorCode DeleteOneFile(const std::string& path);

// CreateDirectoryA: one folder, whose parent must exist.
[[nodiscard]] ErrorCode CreateFolder(const std::string& path);

// RemoveDirectoryA: only an empty folder; a trailing "\" makes no difference.
[[nodiscard]] ErrorCode RemoveFolder(const std::string& path);

// Creates a folder with all its missing parents. An empty path is
// kErrorCannotMake ("Unable to create directory"); otherwise one trailing "\"
// is dropped; a path of fewer than three characters, an existing folder, or a
// path that then ends in "\" or ":" counts as done; otherwise the parent
// (everything up to and including the last "\" or ":") is made first by the
// same rules, and the folder itself only when that succeeded. Returns
// kErrorSuccess when the folder exists afterwards, otherwise the code of the
// first step that failed.
[[nodiscard]] ErrorCode ForceFolders(const std::string& path);

// Whether an existing file could be written, replaced, moved away or deleted
// right now; changes nothing. kErrorFileNotFound or kErrorPathNotFound when
// it is missing; kErrorAccessDenied when it is read-only, a folder, or not
// ours to change; kErrorSharingViolation when an open handle (another
// program's, on Windows) holds it without sharing writing and deleting.
[[nodiscard]] ErrorCode CheckCanChange(const std::string& path);

// Whether `path`, as given and in its full form (a relative path resolved
// against the working folder, as the operations resolve it), is within the
// limit they apply (kMaxPathUnits). A path holding a NUL byte never fits.
bool FitsPathLimit(const std::string& path);

// How many changes to disk have succeeded since the process started: each
// File::OpenWrite (it creates or empties a file), File::Write, MoveOneFile,
// ReplaceOneFile, DeleteOneFile, CreateFolder, RemoveFolder, SetReadOnly,
// SetAttributes and SetLastWriteTime counts one. A move onto another file system counts each of its
// steps: the partial copy made, each of its writes, the copy put in place, the source deleted. A
// command that stopped on an error changed nothing when the count is what it was when the command
// began.
unsigned long long ChangesMade();

// Who is told that the layer is at work: at each change to disk (each that
// ChangesMade counts), each read from a file and each CheckCanChange, so that
// a long command can keep a window responding between them (the window
// toolkit sets one). It must not use this layer itself; nullptr sets none.
// Without one, each costs a test.
using ProgressHook = void (*)();
void SetProgressHook(ProgressHook hook);

namespace detail {
// The platform implementations' call at each of those.
void Progress();
} // namespace detail

// What recognises a file without reading it: its size and last-write time
// (100-ns units since 1601 on Windows, the same scale on POSIX). A move keeps
// it, onto another file system too.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t lastWrite = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of an existing file. kErrorFileNotFound or kErrorPathNotFound
// when it is missing; a folder counts as missing (kErrorFileNotFound).
[[nodiscard]] ErrorCode StampOf(const std::string& path, FileStamp& stamp);

// What tells one file or folder from every other, however a path reaches it
// (a junction, a symbolic link, an 8.3 short name, another letter case): the
// serial number of its volume and its index there (GetFileInformationByHandle;
// the device and inode on POSIX).
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of an existing file or folder. kErrorFileNotFound or
// kErrorPathNotFound when there is none; any other failure to open it for
// the question is reported too.
[[nodiscard]] ErrorCode IdentityOf(const std::string& path, FileIdentity& identity);

// Whether `a`, the identity of `pathA`, and `b`, that of `pathB`, are one
// file's: the same identity; on a volume that numbers no files (some network
// shares answer index 0 for every file), the same path once resolved.
bool SameFile(const FileIdentity& a, const std::string& pathA, const FileIdentity& b,
              const std::string& pathB);

// Whether two paths name one existing file or folder: the same identity, or,
// on a volume that numbers no files, the same path once resolved (letter case
// aside). `one` is false when either is missing; a failure to ask about an
// existing one is returned, for nothing can be told then.
[[nodiscard]] ErrorCode AreOneFile(const std::string& a, const std::string& b, bool& one);

// The path of an existing file or folder as the system finally reaches it:
// every junction and symbolic link on the way followed, every name as on
// disk (GetFinalPathNameByHandle; realpath on POSIX), in full. A path whose
// final form the program's strings cannot hold is refused (kErrorInvalidName).
[[nodiscard]] ErrorCode FinalPathOf(const std::string& path, std::string& finalPath);

struct ListedFile {
    std::string name;
    FileStamp stamp;
};

// The files under `folder` and its sub-folders, as paths relative to it with
// "\" between names, spelt as on disk and sorted. kErrorPathNotFound when
// there is no such folder; any other failure to read it is reported too, so
// that an unreadable folder never passes for an empty or missing one.
[[nodiscard]] ErrorCode ListFiles(const std::string& folder, std::vector<std::string>& files);

// The same, each file with its stamp as the listing itself gives it (the
// folder's entries as found, no file opened).
[[nodiscard]] ErrorCode ListFiles(const std::string& folder, std::vector<ListedFile>& files);

// One folder's entries, no deeper, as one listing of it gives them
// (FindFirstFileEx on Windows, one readdir and fstatat pass on POSIX): each
// name spelt as on disk, whether it is a folder or read-only, and a file's
// stamp. A
// command that asks about many files of one folder lists it once instead of
// asking for each file.
struct FolderEntry {
    std::string_view name; // held by the listing
    bool isFolder = false;
    bool readOnly = false; // as IsReadOnly tells
    FileStamp stamp;       // a file's; zero for a folder
};

class FolderListing;
namespace detail {
[[nodiscard]] ErrorCode ReadFolder(const std::string& folder, FolderListing& listing);
} // namespace detail

class FolderListing {
public:
    FolderListing() = default;
    // Its entries' names point into it: moved, never copied.
    FolderListing(FolderListing&&) = default;
    FolderListing& operator=(FolderListing&&) = default;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The entry that the path of the folder joined with `name` names, as
    // StampOf, FileExists and FolderExists would find it: letter case aside,
    // within the path limit. nullptr when the listing cannot tell that
    // alone: no entry of that name, two whose names differ in case only, a
    // name the system reads otherwise (a delimiter, ":", a wildcard, a
    // trailing dot or blank, "." or "..") or a path that reaches the limit.
    // A caller then asks the file system for that path.
    const FolderEntry* Find(const std::string& name) const;

    // True when the listing tells that the path of the folder joined with
    // `name` names nothing, neither a file nor a folder, as FileExists and
    // FolderExists would find it while nothing has been added to the folder
    // since it was listed: no entry has that name in any letter case.
    // False when the listing cannot tell that alone: a name Find would leave
    // to a look-up for its form or the path limit; a name that is not ASCII,
    // or a listing holding one that is not (letter case beyond ASCII is the
    // system's to compare); a name of the 8.3 form (at most eight characters,
    // one dot and three more), which the system also finds as another
    // file's short name. A caller then asks the file system for that path.
    bool Lacks(const std::string& name) const;

    // True when the path of the folder joined with `name` is known to be
    // within the path limit for a file (FitsPathLimit), whether or not there
    // is such an entry; false when the listing cannot tell.
    bool Fits(const std::string& name) const;

    // As CheckCanChange for the path of the folder joined with the name of
    // `entry`, an entry that Find gave: what the listing tells is not asked
    // again.
    [[nodiscard]] ErrorCode CheckCanChange(const FolderEntry& entry) const;

    // Every entry, ordered by name without regard to letter case.
    const std::deque<FolderEntry>& Entries() const { return entries_; }

    // The entry that `name` finds is no longer as listed (the program moved,
    // deleted or replaced it): Find leaves it to a look-up from now on.
    void Forget(const std::string& name);

private:
    friend ErrorCode ListFolder(const std::string& folder, FolderListing& listing);
    friend ErrorCode detail::ReadFolder(const std::string& folder, FolderListing& listing);

    // An entry as the listing finds it: the name goes in one buffer for all
    // (one allocation per listing, not per name).
    void Add(const std::string& name, bool isFolder, bool readOnly, FileStamp stamp);

    // The index of the entry that Find gives for `name`.
    std::optional<std::size_t> IndexOf(const std::string& name) const;

    // In blocks, not one array: a folder of tens of thousands of files is
    // listed without an array grown to twice their size, or copied as it
    // grows.
    std::deque<FolderEntry> entries_;
    std::vector<char> names_;
    std::vector<std::uint32_t> nameStarts_; // while listing, by the index of the entry
    std::vector<bool> forgotten_;           // by the index of the entry
    bool allAscii_ = true;                  // every entry's name is ASCII
    // The folder's full path as the system names it, with the delimiter
    // before a name (on Windows with the "\\?\" the calls take), and in
    // UTF-16 units its length and that of its path as given with that
    // delimiter: what the path limit counts of a path in it besides the name.
    std::string full_;
    std::size_t fullUnits_ = 0;
    std::size_t givenPrefix_ = 0;
    // Why no file in the folder can be changed, if so (POSIX: the folder's
    // own rights); asked once.
    ErrorCode folderRefusal_ = kErrorSuccess;
};

// Lists the folder `folder` ("" is the working folder). kErrorPathNotFound
// when there is no such folder (a file of that name included); any other
// failure to read it is reported too. The listing is empty on a failure.
[[nodiscard]] ErrorCode ListFolder(const std::string& folder, FolderListing& listing);

// Sets or clears the read-only attribute of a file.
[[nodiscard]] ErrorCode SetReadOnly(const std::string& path, bool readOnly);
bool IsReadOnly(const std::string& path);

// The hidden and system attributes of a file, which a backup keeps with its
// bytes and its last-write time. (On POSIX, which has no such attributes,
// they are a user extended attribute of the file's own, which a rename keeps
// and a copy onto another file system is given.) A move keeps them, onto
// another file system too; a new file has neither. File::OpenWrite refuses
// to write over an existing file that has either (kErrorAccessDenied), as
// Windows' CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL does: a file to be
// written over is cleared of them first.
struct FileAttributes {
    bool hidden = false;
    bool system = false;

    bool operator==(const FileAttributes&) const = default;
};

// The attributes of an existing file or folder. kErrorFileNotFound or
// kErrorPathNotFound when it is missing.
[[nodiscard]] ErrorCode GetAttributes(const std::string& path, FileAttributes& attributes);

// Gives an existing file exactly `attributes` (its read-only attribute stays
// as it is). A change to disk, as SetReadOnly is.
[[nodiscard]] ErrorCode SetAttributes(const std::string& path, FileAttributes attributes);

// Gives an existing file the last-write time `lastWrite` (FileStamp's
// units), read-only or not. A change to disk, as SetReadOnly is.
[[nodiscard]] ErrorCode SetLastWriteTime(const std::string& path, std::int64_t lastWrite);

// A file that must not outlive a scope: deleted on the way out, an error
// included, unless Keep() was called (the file was put to use).
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!kept_)
            BestEffort(DeleteOneFile(path_));
    }

    const std::string& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// An open file handle. Move-only; the destructor closes without reporting.
class File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Opens an existing file for reading (sharing read access).
    [[nodiscard]] static ErrorCode OpenRead(const std::string& path, File& file);
    // Creates the file, or empties an existing one, for writing (sharing
    // read access).
    [[nodiscard]] static ErrorCode OpenWrite(const std::string& path, File& file);

    bool IsOpen() const noexcept;

    // Reads up to `size` bytes; `done` is 0 at the end of the file.
    [[nodiscard]] ErrorCode Read(void* buffer, std::size_t size, std::size_t& done);
    // Writes all `size` bytes or fails.
    [[nodiscard]] ErrorCode Write(const void* buffer, std::size_t size);
    // Forces what was written onto the disk (FlushFileBuffers / fsync).
    [[nodiscard]] ErrorCode Flush();
    [[nodiscard]] ErrorCode Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr; // HANDLE; INVALID_HANDLE_VALUE is stored as nullptr
#else
    int fd_ = -1;
#endif
};

} // namespace ks::fs
