#pragma once

// A folder on another file system than the working folder, for moves that
// have to copy (another drive on Windows). Natively it is made under
// /dev/shm, a tmpfs; under Wine the same folder is Z:\dev\shm\... (Wine's
// drive for the Linux root), while the test folder is on C:, in the Wine
// prefix under the build tree. What decides is whether a plain rename from
// the working folder into it fails as one between file systems (EXDEV,
// ERROR_NOT_SAME_DEVICE).

#include <string>

namespace ks::test {

class OtherFileSystemFolder {
public:
    OtherFileSystemFolder();
    // Removes the folder with everything in it, read-only files included.
    ~OtherFileSystemFolder();
    OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
    OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;

    // The folder's absolute path in the platform's own form, ending in a
    // separator; empty when there is no other file system (skip the test:
    // GTEST_SKIP).
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace ks::test
