#include "support/TestFolder.h"

#include "fs/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace stdfs = std::filesystem;

namespace ks::test {
namespace {

// Adds write permission to what lies below root, not to root itself, because a read-only file can
// keep remove_all from deleting it on Windows. A failed change does not end the walk: increment
// resets the error, so only a failure of the walk itself does.
void MakeWritable(const stdfs::path& root)
{
    std::error_code error;
    for (auto it = stdfs::recursive_directory_iterator(root, error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error))
        stdfs::permissions(it->path(), stdfs::perms::owner_write, stdfs::perm_options::add, error);
}

} // namespace

stdfs::path NativePath(const std::string& path)
{
    return stdfs::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8Path(const stdfs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TestFolder::TestFolder()
{
    static std::atomic<int> counter{0};
    previous_ = Utf8Path(stdfs::current_path());
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const stdfs::path folder = stdfs::temp_directory_path() / ("ks-test-" + std::to_string(stamp) +
                                                               "-" + std::to_string(++counter));
    stdfs::create_directories(folder);
    stdfs::current_path(folder);
    path_ = Utf8Path(stdfs::current_path());
    path_ += static_cast<char>(stdfs::path::preferred_separator);
}

TestFolder::~TestFolder()
{
    std::error_code error;
    stdfs::current_path(NativePath(previous_), error);
    MakeWritable(NativePath(path_));
    stdfs::remove_all(NativePath(path_), error);
}

std::string Slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    const stdfs::path file = NativePath(path);
    if (file.has_parent_path())
        stdfs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write test file " + path);
}

std::optional<std::string> ReadBytes(const std::string& path)
{
    if (!IsFile(path))
        return std::nullopt;
    std::ifstream in(NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> ReadIgnoringCase(const std::string& folder, const std::string& relative)
{
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    stdfs::path here = NativePath(folder);
    for (const auto& part : NativePath(relative)) {
        std::error_code error;
        auto it = stdfs::directory_iterator(here, error);
        const auto match = std::find_if(
            stdfs::begin(it), stdfs::end(it), [&](const stdfs::directory_entry& entry) {
                return lower(Utf8Path(entry.path().filename())) == lower(Utf8Path(part));
            });
        if (error || match == stdfs::end(it))
            return std::nullopt;
        here = match->path();
    }
    return ReadBytes(Utf8Path(here));
}

bool IsFile(const std::string& path)
{
    return stdfs::is_regular_file(NativePath(path));
}

bool IsFolder(const std::string& path)
{
    return stdfs::is_directory(NativePath(path));
}

void MakeFolder(const std::string& path)
{
    stdfs::create_directories(NativePath(path));
}

std::string ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(NativePath(path)))
        names.push_back(Utf8Path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    std::string result;
    for (const auto& name : names)
        result += (result.empty() ? "" : " ") + name;
    return result;
}

std::string AttributesTag(const std::string& path)
{
    fs::FileAttributes attributes;
    if (fs::GetAttributes(path, attributes) != fs::kErrorSuccess ||
        attributes == fs::FileAttributes())
        return "";
    if (attributes.hidden && attributes.system)
        return " [hidden system]";
    return attributes.hidden ? " [hidden]" : " [system]";
}

std::string Snapshot(const std::string& path)
{
    std::map<std::string, std::string> files;
    const stdfs::path root = NativePath(path);
    if (stdfs::is_directory(root)) {
        for (const auto& entry : stdfs::recursive_directory_iterator(root)) {
            const std::u8string relative = stdfs::relative(entry.path(), root).generic_u8string();
            std::string name(relative.begin(), relative.end());
            if (entry.is_directory())
                files[name + "/"] = "";
            else
                files[name + AttributesTag(Utf8Path(entry.path()))] =
                    *ReadBytes(Utf8Path(entry.path()));
        }
    }
    std::ostringstream out;
    for (const auto& [name, bytes] : files)
        out << name << '=' << bytes << '\n';
    return out.str();
}

} // namespace ks::test
