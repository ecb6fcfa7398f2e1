#include "fs/posix/Registry.h"

#include "fs/FileSystem.h"

#include <map>

namespace ks::fs {
namespace {

// A key's path in one letter case, as the registry matches names without
// regard to it.
std::string KeyOf(RegistryRoot root, const std::string& key)
{
    std::string lowered = std::to_string(static_cast<int>(root)) + "\\";
    for (const char c : key)
        lowered += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    while (!lowered.empty() && lowered.back() == '\\')
        lowered.pop_back();
    return lowered;
}

struct Key {
    std::string spelling; // the last name, as set
    std::map<std::string, std::string> values;
};

struct Machine {
    std::map<std::string, Key> keys; // by KeyOf
    std::vector<std::string> drives;
};

Machine& TheMachine()
{
    static Machine machine;
    return machine;
}

} // namespace

std::vector<std::string> RegistrySubKeys(RegistryRoot root, const std::string& key)
{
    const std::string prefix = KeyOf(root, key) + "\\";
    std::vector<std::string> names;
    for (const auto& [path, entry] : TheMachine().keys)
        if (path.starts_with(prefix) && path.find('\\', prefix.size()) == std::string::npos)
            names.push_back(entry.spelling);
    return names;
}

std::optional<std::string> RegistryString(RegistryRoot root, const std::string& key,
                                          const std::string& name)
{
    const auto found = TheMachine().keys.find(KeyOf(root, key));
    if (found == TheMachine().keys.end())
        return std::nullopt;
    for (const auto& [valueName, value] : found->second.values)
        if (SameFileName(valueName, name))
            return value;
    return std::nullopt;
}

std::vector<std::string> FixedDrives()
{
    return TheMachine().drives;
}

namespace posix {

void SetRegistryString(RegistryRoot root, const std::string& key, const std::string& name,
                       const std::string& value)
{
    // Every key on the way exists too, as in the registry.
    std::string path;
    std::size_t begin = 0;
    while (begin <= key.size()) {
        std::size_t end = key.find('\\', begin);
        if (end == std::string::npos)
            end = key.size();
        path += (path.empty() ? "" : "\\") + key.substr(begin, end - begin);
        TheMachine().keys[KeyOf(root, path)].spelling = key.substr(begin, end - begin);
        begin = end + 1;
    }
    TheMachine().keys[KeyOf(root, key)].values[name] = value;
}

void SetFixedDrives(const std::vector<std::string>& roots)
{
    TheMachine().drives = roots;
}

void ClearMachine()
{
    TheMachine() = Machine();
}

} // namespace posix
} // namespace ks::fs
