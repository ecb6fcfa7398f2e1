// Activation then deactivation of a generated mod, as the two commands run
// them (the checks before each, the backup of the game's sound files, the
// transfers, the restore and the backup's removal), against a baseline that makes the same folders
// and renames with plain rename(2) calls and copies the sound files with the standard library.
// Prints both times, their ratio, and the ratio of a run of half the files to the full run (about
// 0.5 when the cost is linear in the number of files; a folder scan per name lookup would make it
// about 0.25).
//
//   transfer_bench [files]        listed files in the full run (default 20000)

#include "modinfo/ModInfo.h"
#include "transfer/Backup.h"
#include "transfer/Checks.h"
#include "transfer/Record.h"
#include "transfer/SharedState.h"
#include "transfer/Transfer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace stdfs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr int kSoundFiles = 5;
constexpr int kStringFiles = 5;

// One generated mod and game folder, each in a folder of its own under root.
class ModLayout {
public:
    ModLayout(const stdfs::path& root, int files) : mod_(root / "mod"), game_(root / "game")
    {
        stdfs::create_directories(mod_);
        stdfs::create_directories(game_ / "data" / "sfx");
        const int buildings = files - kSoundFiles - kStringFiles;
        std::ofstream info(mod_ / ks::kInfoFileName, std::ios::binary);
        info << "Unactive\r\n" << game_.string() << "/\r\nbench mod\r\n";
        for (int i = 0; i < buildings; ++i)
            info << Add(buildings_, "building" + std::to_string(i) + ".xbf") << "\r\n";
        info << "<textures>\r\n<units>\r\n<model>\r\n<sfx>\r\n";
        for (int i = 0; i < kSoundFiles; ++i)
            info << Add(sounds_, "sound" + std::to_string(i) + ".txt") << "\r\n";
        info << "<strings>\r\n";
        for (int i = 0; i < kStringFiles; ++i)
            info << Add(strings_, "strings" + std::to_string(i) + ".str") << "\r\n";
        if (!info)
            throw std::runtime_error("cannot write the mod information file");
    }

    const stdfs::path& Mod() const { return mod_; }
    std::string GamePath() const { return game_.string() + "/"; }

    // The transfers as the two commands run them, with the checks each
    // command makes before it changes anything when `withChecks`.
    void RunProgram(bool withChecks) const
    {
        stdfs::current_path(mod_);
        ks::GamePath = GamePath();
        ks::ErrorText.clear();
        const ks::ListedFiles listed = ks::ReadListedFiles();
        if (withChecks)
            ks::CheckBeforeActivating(listed);
        ks::BackupSoundLists(listed);
        ks::MoveModFilesIn();
        const auto record = ks::ReadRecord();
        if (!record)
            throw std::runtime_error("the activation left no record");
        if (withChecks)
            ks::CheckBeforeDeactivating(record);
        ks::MoveRecordedFilesOut(*record);
        ks::RestoreSoundLists(record);
        ks::RemoveSoundBackup();
        if (!ks::ErrorText.empty())
            throw std::runtime_error("the transfer failed:\n" + ks::ErrorText);
    }

    // What the program does, with nothing of its own in the way: no mod
    // information file to read, no name matching, no checks.
    void RunBaseline() const
    {
        const stdfs::path data = game_ / "data";
        const stdfs::path buildings = data / "3ddata" / "buildings";
        const stdfs::path strings = data / "strings";
        const stdfs::path sounds = data / "sfx";
        for (const char* folder :
             {"3ddata/buildings", "3ddata/textures", "3ddata/units", "model", "strings"})
            stdfs::create_directories(data / folder);
        RenameAll(buildings_, mod_, buildings);
        for (const auto& name : sounds_)
            stdfs::copy_file(mod_ / name, sounds / name, stdfs::copy_options::overwrite_existing);
        RenameAll(strings_, mod_, strings);

        RenameAll(buildings_, buildings, mod_);
        for (const auto& name : sounds_)
            stdfs::remove(sounds / name);
        RenameAll(strings_, strings, mod_);
        for (const char* folder :
             {"3ddata/buildings", "3ddata/textures", "3ddata/units", "3ddata", "model", "strings"})
            stdfs::remove(data / folder);
    }

private:
    std::string Add(std::vector<std::string>& names, const std::string& name)
    {
        names.push_back(name);
        std::ofstream(mod_ / name, std::ios::binary) << "content of " << name << "\r\n";
        return name;
    }

    static void RenameAll(const std::vector<std::string>& names, const stdfs::path& from,
                          const stdfs::path& to)
    {
        for (const auto& name : names)
            if (std::rename((from / name).c_str(), (to / name).c_str()) != 0)
                throw std::runtime_error("rename failed: " + name);
    }

    stdfs::path mod_;
    stdfs::path game_;
    std::vector<std::string> buildings_;
    std::vector<std::string> sounds_;
    std::vector<std::string> strings_;
};

// Elapsed time, and the processor time of this process (user and system),
// which other work on a busy machine disturbs less.
struct Cost {
    double wall = 1e300;
    double cpu = 1e300;

    void KeepBest(const Cost& other)
    {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

template <typename Action> Cost Measure(Action action)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t startCpu = std::clock();
    action();
    const std::clock_t endCpu = std::clock();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(endCpu - startCpu) / CLOCKS_PER_SEC};
}

struct Timing {
    Cost program;
    Cost checked; // the program with its checks
    Cost baseline;
};

// The best of a few alternating rounds: the least disturbed by the rest of
// the machine.
Timing MeasureRun(const stdfs::path& root, int files)
{
    const ModLayout layout(root, files);
    Timing best;
    for (int round = 0; round < kRounds; ++round) {
        best.baseline.KeepBest(Measure([&] { layout.RunBaseline(); }));
        best.program.KeepBest(Measure([&] { layout.RunProgram(false); }));
        best.checked.KeepBest(Measure([&] { layout.RunProgram(true); }));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (files < 2 * (kSoundFiles + kStringFiles)) {
        std::cerr << "usage: transfer_bench [files] (at least " << 2 * (kSoundFiles + kStringFiles)
                  << ")\n";
        return 2;
    }
    const stdfs::path previous = stdfs::current_path();
    const stdfs::path root =
        stdfs::temp_directory_path() /
        ("ks-transfer-bench-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    int status = 0;
    try {
        const Timing full = MeasureRun(root / "full", files);
        const Timing half = MeasureRun(root / "half", files / 2);
        std::printf("transfer_bench: activation + deactivation, best of %d rounds "
                    "(elapsed / processor time)\n",
                    kRounds);
        std::printf("  %d listed files (%d in one folder, %d sound, %d strings)\n", files,
                    files - kSoundFiles - kStringFiles, kSoundFiles, kStringFiles);
        std::printf("  program  (backup, transfers, restore): %7.3f s / %7.3f s\n",
                    full.program.wall, full.program.cpu);
        std::printf("  the same with the checks before each:  %7.3f s / %7.3f s\n",
                    full.checked.wall, full.checked.cpu);
        std::printf("  baseline (rename(2) in and out):       %7.3f s / %7.3f s\n",
                    full.baseline.wall, full.baseline.cpu);
        std::printf("  ratio program / baseline: %.2f / %.2f (target <= 1.5)\n",
                    full.program.wall / full.baseline.wall, full.program.cpu / full.baseline.cpu);
        std::printf("  ratio with checks / baseline: %.2f / %.2f\n",
                    full.checked.wall / full.baseline.wall, full.checked.cpu / full.baseline.cpu);
        std::printf("  %d files: program %.3f s / %.3f s, baseline %.3f s / %.3f s\n", files / 2,
                    half.program.wall, half.program.cpu, half.baseline.wall, half.baseline.cpu);
        std::printf("  ratio %d-file run / %d-file run, program: %.2f / %.2f, baseline: %.2f / "
                    "%.2f (linear = 0.5)\n",
                    files / 2, files, half.program.wall / full.program.wall,
                    half.program.cpu / full.program.cpu, half.baseline.wall / full.baseline.wall,
                    half.baseline.cpu / full.baseline.cpu);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer_bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    stdfs::current_path(previous, ignored);
    stdfs::remove_all(root, ignored);
    return status;
}
