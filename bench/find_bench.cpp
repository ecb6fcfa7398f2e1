// The look for the game before the game folder question, on a machine with
// many programs: 1,200 installed programs in the three Uninstall views, four
// fixed drives each with 300 programs in "Program Files" and in "Program
// Files (x86)", 200 games in a Steam library and 100 in "Games", and the game
// itself in one Steam library. Against a baseline measured in the same run:
// the same folders listed and the same sound folders looked for with plain
// std::filesystem calls, the least any such look can do.

#include "fs/posix/Registry.h"
#include "modinfo/GameFinder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace stdfs = std::filesystem;

namespace {

constexpr int kRuns = 20;

void Touch(const stdfs::path& file)
{
    stdfs::create_directories(file.parent_path());
    std::ofstream(file) << "x\r\n";
}

// Lays out the machine under `root`; answers every folder the baseline looks
// into, and every folder that may hold a game.
void LayOutMachine(const stdfs::path& root, std::vector<stdfs::path>& parents,
                   std::vector<stdfs::path>& installed)
{
    std::vector<std::string> drives;
    for (const char* letter : {"c", "d", "e", "f"}) {
        const stdfs::path drive = root / letter;
        drives.push_back(drive.string() + "/");
        const std::pair<const char*, int> folders[] = {{"Program Files", 300},
                                                       {"Program Files (x86)", 300},
                                                       {"SteamLibrary/steamapps/common", 200},
                                                       {"Games", 100}};
        for (const auto& [parent, count] : folders) {
            parents.push_back(drive / parent);
            for (int i = 0; i < count; ++i)
                stdfs::create_directories(drive / parent / ("Program " + std::to_string(i)) /
                                          "bin");
        }
    }
    const stdfs::path game = root / "d/SteamLibrary/steamapps/common/Emperor";
    for (const ks::fs::RegistryRoot view :
         {ks::fs::RegistryRoot::LocalMachine, ks::fs::RegistryRoot::LocalMachine32,
          ks::fs::RegistryRoot::CurrentUser})
        for (int i = 0; i < 400; ++i) {
            // Every program in a folder of its own.
            const int program = static_cast<int>(view) * 400 + i;
            const stdfs::path location =
                root / std::string(1, "cdef"[program % 4]) /
                (program % 8 < 4 ? "Program Files" : "Program Files (x86)") /
                ("Program " + std::to_string(program / 8 % 300));
            installed.push_back(location);
            const std::string key =
                std::string(ks::kUninstallKey) + "\\{" + std::to_string(i) + "}";
            ks::fs::posix::SetRegistryString(view, key, "InstallLocation", location.string());
            ks::fs::posix::SetRegistryString(view, key, "DisplayIcon",
                                             (location / "bin/program.exe").string() + ",0");
            ks::fs::posix::SetRegistryString(view, key, "UninstallString",
                                             "\"" + (location / "unins000.exe").string() +
                                                 "\" /SILENT");
        }
    for (const char* list : ks::kGameSoundLists)
        Touch(game / "data/sfx" / list);
    ks::fs::posix::SetFixedDrives(drives);
}

template <typename Work> double MedianMilliseconds(Work work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const stdfs::path root = stdfs::temp_directory_path() / "ks-find-bench";
    stdfs::remove_all(root);
    std::vector<stdfs::path> parents;
    std::vector<stdfs::path> installed;
    LayOutMachine(root, parents, installed);
    stdfs::create_directories(root / "mods/Kestrane");
    const std::string modFolder = (root / "mods/Kestrane").string();

    std::size_t found = 0;
    const double look = MedianMilliseconds([&] { found = ks::FindGames(modFolder).size(); });
    std::size_t listed = 0;
    std::size_t seen = 0;
    const double baseline = MedianMilliseconds([&] {
        listed = 0;
        for (const stdfs::path& folder : installed)
            seen += stdfs::is_directory(folder / "data/sfx") ? 1 : 0;
        for (const stdfs::path& parent : parents)
            for (const auto& entry : stdfs::directory_iterator(parent)) {
                ++listed;
                seen += stdfs::is_directory(entry.path() / "data/sfx") ? 1 : 0;
            }
    });
    stdfs::remove_all(root);
    if (seen == 0) {
        std::printf("the plain walk saw no sound folder\n");
        return 1;
    }
    if (found != 1) {
        std::printf("the look found %zu games, expected 1\n", found);
        return 1;
    }
    std::printf("look for the game: %.2f ms (median of %d; %zu installed programs, %zu folders "
                "one level inside the usual ones)\n",
                look, kRuns, installed.size(), listed);
    std::printf("plain walk of the same folders: %.2f ms\n", baseline);
    std::printf("ratio look / plain walk: %.2f\n", look / baseline);
    return 0;
}
