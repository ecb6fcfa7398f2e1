#include "support/OtherFileSystem.h"

#include "support/TestFolder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#endif

namespace stdfs = std::filesystem;

namespace ks::test {
namespace {

#ifdef _WIN32
const char* const kRoot = "Z:\\dev\\shm\\"; // Wine's drive for the Linux root
#else
const char* const kRoot = "/dev/shm/";
#endif

// Whether a rename of `from` to `to`, without copying, fails because the two
// are on different file systems. One that succeeds leaves the file at `to`.
bool RenameCrossesFileSystems(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    return !MoveFileExA(from.c_str(), to.c_str(), 0) && GetLastError() == ERROR_NOT_SAME_DEVICE;
#else
    return std::rename(from.c_str(), to.c_str()) != 0 && errno == EXDEV;
#endif
}

void RemoveAll(const std::string& path)
{
    std::error_code error;
    for (auto it = stdfs::recursive_directory_iterator(path, error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error))
        stdfs::permissions(it->path(), stdfs::perms::owner_write, stdfs::perm_options::add, error);
    stdfs::remove_all(path, error);
}

} // namespace

OtherFileSystemFolder::OtherFileSystemFolder()
{
    std::error_code error;
    if (!stdfs::is_directory(kRoot, error))
        return;
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string unique = std::to_string(stamp) + "-" + std::to_string(++counter);
    const std::string folder = kRoot + ("ks-other-" + unique);
    if (!stdfs::create_directory(folder, error))
        return;
    path_ = folder + static_cast<char>(stdfs::path::preferred_separator);
    const std::string probe = "ks-probe-" + unique;
    WriteBytes(probe, "");
    const bool crosses = RenameCrossesFileSystems(probe, path_ + probe);
    stdfs::remove(probe, error);
    // The same file system: the folder goes, with the probe if it got there.
    if (!crosses) {
        RemoveAll(folder);
        path_.clear();
    }
}

OtherFileSystemFolder::~OtherFileSystemFolder()
{
    if (!path_.empty())
        RemoveAll(path_);
}

} // namespace ks::test
