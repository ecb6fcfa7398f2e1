#pragma once
// TEMPORARY SHIM (not to be committed)
#include "fs/FileSystem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
namespace ks::fs {
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t lastWrite = 0;
    bool operator==(const FileStamp&) const = default;
};
inline ErrorCode StampOf(const std::string& path, FileStamp& stamp)
{
    if (path.size() >= 260 || !FileExists(path))
        return kErrorFileNotFound;
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    struct stat st {};
    if (stat(p.c_str(), &st) != 0)
        return kErrorFileNotFound;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.lastWrite =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
    return kErrorSuccess;
}
class Sha256 {
public:
    void Add(const void* d, std::size_t n) { s_.append(static_cast<const char*>(d), n); }
    std::string HexDigest() { return std::to_string(std::hash<std::string>{}(s_)); }

private:
    std::string s_;
};
} // namespace ks::fs
