#include "modinfo/GameFinder.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "fs/Registry.h"
#include "modinfo/SteamLibraries.h"

#include <algorithm>
#include <optional>
#include <set>

namespace ks {
namespace {

// Where the game stores install it, under a fixed drive's root folder: the
// folders of their games lie one level inside.
constexpr const char* kUsualGameFolders[] = {
    "Program Files\\",
    "Program Files (x86)\\",
    "Games\\",
    "Program Files (x86)\\Steam\\steamapps\\common\\",
    "Program Files\\Steam\\steamapps\\common\\",
    "SteamLibrary\\steamapps\\common\\",
    "Steam\\steamapps\\common\\",
    "Games\\Steam\\steamapps\\common\\",
    "Program Files (x86)\\GOG Galaxy\\Games\\",
    "Program Files\\GOG Galaxy\\Games\\",
    "GOG Galaxy\\Games\\",
    "GOG Games\\",
    "Games\\GOG Galaxy\\Games\\",
    "Program Files (x86)\\Origin Games\\",
    "Program Files\\EA Games\\",
};

// A folder as the registry gives it: in double quotes or not (several
// installers write InstallLocation quoted), blanks around.
std::string UnquotedFolder(const std::string& value)
{
    const auto trimmed = [](const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos)
            return std::string();
        return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    };
    std::string folder = trimmed(value);
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
        folder = trimmed(folder.substr(1, folder.size() - 2));
    return folder;
}

// A program's path as the registry gives it: in double quotes or not, an icon
// index (",0") or the uninstaller's arguments after it.
std::string ProgramPath(const std::string& value)
{
    std::string path = value;
    const std::size_t first = path.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    path.erase(0, first);
    if (path.front() == '"') {
        const std::size_t close = path.find('"', 1);
        return path.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    const std::size_t exe = fs::Folded(path).find(".EXE");
    if (exe != std::string::npos)
        return path.substr(0, exe + 4);
    const std::size_t comma = path.rfind(',');
    return comma == std::string::npos ? path : path.substr(0, comma);
}

std::string Key(const std::string& folder);

// The folder an installed program's entry points at that holds the game. A
// folder already looked at (`looked`, by Key) is not looked at again: many
// entries name the same folders.
std::optional<std::string> GameOfEntry(fs::RegistryRoot root, const std::string& key,
                                       std::set<std::string>& looked)
{
    std::vector<std::string> candidates;
    if (auto location = fs::RegistryString(root, key, "InstallLocation"))
        candidates.push_back(fs::WithFinalDelimiter(UnquotedFolder(*location)));
    for (const char* value : {"DisplayIcon", "UninstallString"})
        if (auto program = fs::RegistryString(root, key, value))
            candidates.push_back(fs::FolderOf(ProgramPath(*program)));
    for (const std::string& candidate : candidates)
        if (looked.insert(Key(candidate)).second && HoldsGame(candidate))
            return candidate;
    return std::nullopt;
}

// One spelling per folder: "\" between names, one final "\", one letter case.
std::string Key(const std::string& folder)
{
    std::string key = fs::Folded(fs::WithFinalDelimiter(folder));
    std::replace(key.begin(), key.end(), '/', '\\');
    while (key.size() > 1 && key.ends_with("\\\\"))
        key.pop_back();
    return key;
}

// Whether two paths reach one folder: spelt alike, or one folder on disk (a
// junction or a link to it, an 8.3 short name, ...).
bool OneFolder(const std::string& a, const std::string& b)
{
    if (Key(a) == Key(b))
        return true;
    bool one = false;
    return fs::AreOneFile(a, b, one) == fs::kErrorSuccess && one;
}

// The first path found for a game is the one kept: the nearest, cheapest one.
void AddFound(std::vector<std::string>& found, const std::string& folder)
{
    if (std::none_of(found.begin(), found.end(),
                     [&](const std::string& known) { return OneFolder(known, folder); }))
        found.push_back(fs::WithFinalDelimiter(folder));
}

// The folders one level inside `parent` that hold the game. A parent already
// looked in (`looked`, by Key) is not looked in again.
void LookInside(const std::string& parent, std::set<std::string>& looked,
                std::vector<std::string>& found)
{
    if (!looked.insert(Key(parent)).second)
        return;
    std::vector<std::string> names;
    if (fs::ListFolders(parent, names) != fs::kErrorSuccess)
        return;
    for (const std::string& name : names)
        if (HoldsGame(parent + name))
            AddFound(found, fs::WithFinalDelimiter(parent + name));
}

// The nearest of the folder and its ancestors that holds the game.
std::optional<std::string> GameAroundModFolder(std::string folder)
{
    while (!folder.empty() &&
           (fs::IsDelimiter(folder.back()) || folder.ends_with("\\.") || folder.ends_with("/.")))
        folder.pop_back();
    for (const std::string& candidate : fs::FolderAndAncestors(folder))
        if (HoldsGame(candidate))
            return fs::WithFinalDelimiter(candidate);
    return std::nullopt;
}

} // namespace

bool HoldsGame(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::string sounds = fs::WithFinalDelimiter(folder) + kGameSoundFolder;
    // One look for the sound folder first: most folders have none.
    if (!fs::FolderExists(sounds))
        return false;
    return std::all_of(std::begin(kGameSoundLists), std::end(kGameSoundLists),
                       [&](const char* list) { return fs::FileExists(sounds + list); });
}

std::vector<std::string> FindGames(const std::string& modFolder)
{
    std::vector<std::string> found;
    if (auto around = GameAroundModFolder(modFolder)) {
        found.push_back(*around);
        return found;
    }
    std::set<std::string> looked;
    for (const fs::RegistryRoot root :
         {fs::RegistryRoot::LocalMachine, fs::RegistryRoot::LocalMachine32,
          fs::RegistryRoot::CurrentUser})
        for (const std::string& entry : fs::RegistrySubKeys(root, kUninstallKey))
            if (auto game = GameOfEntry(root, std::string(kUninstallKey) + "\\" + entry, looked))
                AddFound(found, *game);
    std::set<std::string> parents;
    for (const std::string& steam : SteamFolders())
        for (const std::string& library : SteamLibraries(steam))
            LookInside(library + "steamapps\\common\\", parents, found);
    for (const std::string& drive : fs::FixedDrives())
        for (const char* usual : kUsualGameFolders)
            LookInside(fs::WithFinalDelimiter(drive) + usual, parents, found);
    return found;
}

std::string FoundGame(const std::string& modFolder)
{
    const std::vector<std::string> found = FindGames(modFolder);
    return found.size() == 1 ? found.front() : "";
}

std::string ModFolder()
{
    return fs::FullPathName(".");
}

} // namespace ks
