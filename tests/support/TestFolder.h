#pragma once

// A fresh temporary folder that is the working folder for one test (the
// program works in its working folder, the mod folder), with helpers to lay
// out and inspect files byte for byte. Fixture paths use "/", which both
// platforms accept; the program's own paths use "\". Every path is UTF-8,
// as the program's are.

#include <filesystem>
#include <optional>
#include <string>

namespace ks::test {

// A UTF-8 path as std::filesystem takes it (on Windows a narrow string would
// be read by the ANSI code page), and back.
std::filesystem::path NativePath(const std::string& path);
std::string Utf8Path(const std::filesystem::path& path);

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The folder's absolute path in the platform's own form, ending in a
    // separator ("\" on Windows, "/" on POSIX).
    const std::string& Path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

// A path of the program's, "\" between its names, as the helpers below take
// it: "data\\sfx\\" is "data/sfx/".
std::string Slashed(std::string path);

// Writes `bytes` to `path` (relative to the working folder), creating its
// parent folders.
void WriteBytes(const std::string& path, const std::string& bytes);
// The file's bytes, or nothing when it is not an existing file.
std::optional<std::string> ReadBytes(const std::string& path);
// The same, each name on `relative` matched without regard to letter case,
// as Windows matches names.
std::optional<std::string> ReadIgnoringCase(const std::string& folder, const std::string& relative);
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
void MakeFolder(const std::string& path);
// The names in a folder, sorted (exact spelling on disk).
std::string ListFolder(const std::string& path);
// " [hidden]", " [system]" or " [hidden system]" for a file that has those
// attributes (fs::GetAttributes), "" for one that has neither.
std::string AttributesTag(const std::string& path);
// Every file under a folder with its bytes, as "relative/path=<bytes>\n"
// lines sorted by path, a file's attributes after its path
// ("relative/path [hidden]=<bytes>\n"): compares whole trees in one
// assertion.
std::string Snapshot(const std::string& path);

} // namespace ks::test
