#include "modinfo/ByteCopy.h"

#include "fs/Digest.h"
#include "fs/Errors.h"
#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "fs/Unicode.h"

#include <cstring>
#include <memory>

namespace ks {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

void Check(fs::ErrorCode code, const std::string& path)
{
    if (code != fs::kErrorSuccess)
        fs::RaiseInOutError(code, path);
}

// Opens an existing file for reading; false when it is not there.
bool OpenIfExists(const std::string& path, fs::File& file)
{
    const fs::ErrorCode error = fs::File::OpenRead(path, file);
    if (error == fs::kErrorSuccess)
        return true;
    if (MeansNotThere(error, path))
        return false;
    fs::RaiseInOutError(error, path);
}

// Reads until `size` bytes are in or the file ends; the count read.
std::size_t ReadFully(fs::File& file, const std::string& path, char* buffer, std::size_t size)
{
    std::size_t total = 0;
    while (total < size) {
        std::size_t done = 0;
        Check(file.Read(buffer + total, size - total, done), path);
        if (done == 0)
            break;
        total += done;
    }
    return total;
}

} // namespace

namespace {

// Whether no file can have the path `path` for its form alone: a character
// no Windows name holds (a wildcard, a quote, "<", ">", "|", a control
// character or the stand-in for one of no form), or a ":" past the drive's.
bool CannotNameAFile(const std::string& path)
{
    for (std::size_t at = 0; at < path.size(); ++at)
        if (fs::NoNameHolds(path[at]) || (path[at] == ':' && at != 1))
            return true;
    return false;
}

} // namespace

// Whether a name on `path` is longer than any file system takes one (255
// UTF-16 units): Windows answers "invalid name" for it, Linux "too long".
bool HoldsANameTooLong(const std::string& path)
{
    std::size_t start = 0;
    for (std::size_t at = 0; at <= path.size(); ++at)
        if (at == path.size() || fs::IsDelimiter(path[at])) {
            if (fs::Utf16Length(std::string_view(path).substr(start, at - start)) > 255)
                return true;
            start = at + 1;
        }
    return false;
}

bool RuledOutByItsForm(fs::ErrorCode error, const std::string& path)
{
    // On a path that any file could have (every path the program makes), the
    // system's "invalid name" or "too long" is a failure to report.
    if (error != fs::kErrorInvalidName && error != fs::kErrorFilenameTooLong)
        return false;
    return HoldsANameTooLong(path) ||
           (error == fs::kErrorInvalidName ? CannotNameAFile(path) : !fs::FitsPathLimit(path));
}

bool MeansNotThere(fs::ErrorCode error, const std::string& path)
{
    switch (error) {
    case fs::kErrorFileNotFound:
    case fs::kErrorPathNotFound: return true;
    case fs::kErrorInvalidName:
    case fs::kErrorFilenameTooLong: return RuledOutByItsForm(error, path);
    case fs::kErrorAccessDenied: return fs::FolderExists(path);
    default: return false;
    }
}

bool IsThere(const std::string& path)
{
    fs::File file;
    return OpenIfExists(path, file);
}

bool CopyBytesToDisk(const std::string& source, const std::string& target)
{
    fs::File from;
    if (!OpenIfExists(source, from))
        return false;
    fs::File to;
    Check(fs::File::OpenWrite(target, to), target);
    const auto buffer = std::make_unique<char[]>(kChunk);
    for (;;) {
        std::size_t done = 0;
        Check(from.Read(buffer.get(), kChunk, done), source);
        if (done == 0)
            break;
        Check(to.Write(buffer.get(), done), target);
    }
    Check(to.Flush(), target);
    Check(to.Close(), target);
    Check(from.Close(), source);
    return true;
}

std::optional<std::string> DigestOf(const std::string& path)
{
    fs::File file;
    if (!OpenIfExists(path, file))
        return std::nullopt;
    const auto buffer = std::make_unique<char[]>(kChunk);
    fs::Sha256 digest;
    for (;;) {
        std::size_t done = 0;
        Check(file.Read(buffer.get(), kChunk, done), path);
        if (done == 0)
            break;
        digest.Add(buffer.get(), done);
    }
    return digest.HexDigest();
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    fs::File file;
    if (!OpenIfExists(path, file))
        return std::nullopt;
    std::string bytes;
    const auto buffer = std::make_unique<char[]>(kChunk);
    for (;;) {
        std::size_t done = 0;
        Check(file.Read(buffer.get(), kChunk, done), path);
        if (done == 0) {
            // Without the room it grew by: the caller may keep it a while.
            bytes.shrink_to_fit();
            return bytes;
        }
        bytes.append(buffer.get(), done);
    }
}

bool AreTwoFiles(const std::string& a, const std::string& b)
{
    bool one = false;
    Check(fs::AreOneFile(a, b, one), a);
    return !one;
}

Comparison CompareBytes(const std::string& a, const std::string& b)
{
    fs::File first;
    fs::File second;
    if (!OpenIfExists(a, first) || !OpenIfExists(b, second))
        return Comparison::NotThere;
    if (!AreTwoFiles(a, b))
        return Comparison::OneFile;
    const auto left = std::make_unique<char[]>(kChunk);
    const auto right = std::make_unique<char[]>(kChunk);
    for (;;) {
        const std::size_t n = ReadFully(first, a, left.get(), kChunk);
        if (ReadFully(second, b, right.get(), kChunk) != n ||
            std::memcmp(left.get(), right.get(), n) != 0)
            return Comparison::Different;
        if (n < kChunk)
            return Comparison::Same;
    }
}

} // namespace ks
