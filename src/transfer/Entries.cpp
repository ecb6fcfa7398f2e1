#include "transfer/Entries.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "transfer/OwnFiles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ks {
namespace {

// The names of a path, split at "\" and "/".
std::vector<std::string> NamesOf(const std::string& path)
{
    std::vector<std::string> names(1);
    for (char c : path) {
        if (fs::IsDelimiter(c))
            names.emplace_back();
        else
            names.back() += c;
    }
    return names;
}

std::string WithoutTrailingDotsAndBlanks(const std::string& name)
{
    return name.substr(0, name.find_last_not_of(". ") + 1);
}

// Windows' reserved device names, which stand for a device whatever their
// extension ("con.txt") and wherever they stand in a path.
bool IsDeviceName(const std::string& name)
{
    std::string base = name.substr(0, name.find('.'));
    base.erase(base.find_last_not_of(' ') + 1);
    base = fs::Folded(base);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

} // namespace

std::string ResolvedEntry(const std::string& entry)
{
    std::string resolved;
    for (const std::string& name : NamesOf(entry))
        if (name != "." && !name.empty())
            resolved += (resolved.empty() ? "" : "\\") + WithoutTrailingDotsAndBlanks(name);
    return resolved;
}

bool NamesAFile(const std::string& entry)
{
    return !entry.empty() && IsSafeEntry(entry);
}

bool NamesAModFile(const std::string& entry)
{
    return NamesAFile(entry) && fs::FitsPathLimit(entry);
}

bool IsSafeEntry(const std::string& entry)
{
    // A ":" is a drive ("C:x") or an alternate data stream ("x:stream"); a
    // NUL byte would cut the path short.
    if (entry.find_first_of(std::string(":\0", 2)) != std::string::npos)
        return false;
    // Windows allows no control character in a name.
    if (std::any_of(entry.begin(), entry.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return false;
    if (!entry.empty() && fs::IsDelimiter(entry.front()))
        return false;
    for (const std::string& name : NamesOf(entry)) {
        // "..", "..." or ". ." climbs out of the folder.
        if (WithoutTrailingDotsAndBlanks(name).empty() &&
            std::count(name.begin(), name.end(), '.') > 1)
            return false;
        // Opening "COM1" would wait for a serial port.
        if (IsDeviceName(name))
            return false;
    }
    // The mod's own record must stay where the program reads it.
    const std::string resolved = ResolvedEntry(entry);
    return !fs::SameFileName(resolved, kInfoFileName) &&
           !fs::SameFileName(resolved, kInfoTempFileName) &&
           !fs::SameFileName(resolved, kPartialName) && !fs::SameFileName(resolved, kRecordName);
}

std::vector<std::string> ListedSoundFiles(const ListedFiles& listed)
{
    std::vector<std::string> entries;
    for (const std::string& entry : listed[kSoundSection])
        if (NamesAFile(entry))
            entries.push_back(entry);
    return entries;
}

} // namespace ks
