// Activation and deactivation of a generated mod, each as its command runs it
// (the checks before it, the backup of the game's sound files and the record of
// what goes in, the transfers, the restore and the backup's removal), against
// a baseline that makes the same folders and renames with plain rename(2)
// calls and copies the sound files with the standard library. Prints the
// processor times, their ratios (activation / deactivation), and the ratio of
// a run of half the files to the full run (about 0.5 when the cost is linear
// in the number of files; a folder scan per name lookup would make it about
// 0.25).
//
//   transfer_bench [files]        listed files in the full run (default 20000)

#include "modinfo/ModInfo.h"
#include "transfer/Checks.h"
#include "transfer/Record.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/TakeOut.h"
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

    // Activation as the command runs it, with the checks it makes before it
    // changes anything when `withChecks`.
    void Activate(bool withChecks) const
    {
        stdfs::current_path(mod_);
        ks::GamePath = GamePath();
        ks::ErrorText.clear();
        const ks::ModInfo info = ks::ReadModInfo();
        ks::CommandOutcome outcome;
        if (withChecks)
            ks::CheckBeforeActivating(info.listed);
        ks::BackupSoundLists(info.listed);
        ks::MoveModFilesIn(info, outcome);
        if (!ks::ErrorText.empty())
            throw std::runtime_error("the activation failed:\n" + ks::ErrorText);
    }

    // Deactivation as the command runs it: from the record the activation
    // left.
    void Deactivate(bool withChecks) const
    {
        const ks::ModInfo info = ks::ReadModInfo();
        ks::CommandOutcome outcome;
        const auto record = ks::ReadRecord();
        if (!record)
            throw std::runtime_error("the activation left no record");
        if (withChecks)
            ks::CheckBeforeDeactivating(record, info.listed);
        ks::MoveRecordedFilesOut(*record, outcome);
        ks::RestoreSoundLists(record, outcome);
        ks::RemoveSoundBackup();
        if (!ks::ErrorText.empty())
            throw std::runtime_error("the deactivation failed:\n" + ks::ErrorText);
    }

    // What the program does, with nothing of its own in the way: no mod
    // information file to read, no name matching, no checks, no record.
    void BaselineIn() const
    {
        for (const char* folder :
             {"3ddata/buildings", "3ddata/textures", "3ddata/units", "model", "strings"})
            stdfs::create_directories(Data() / folder);
        RenameAll(buildings_, mod_, Data() / "3ddata" / "buildings");
        for (const auto& name : sounds_)
            stdfs::copy_file(mod_ / name, Data() / "sfx" / name,
                             stdfs::copy_options::overwrite_existing);
        RenameAll(strings_, mod_, Data() / "strings");
    }

    void BaselineOut() const
    {
        RenameAll(buildings_, Data() / "3ddata" / "buildings", mod_);
        for (const auto& name : sounds_)
            stdfs::remove(Data() / "sfx" / name);
        RenameAll(strings_, Data() / "strings", mod_);
        for (const char* folder :
             {"3ddata/buildings", "3ddata/textures", "3ddata/units", "3ddata", "model", "strings"})
            stdfs::remove(Data() / folder);
    }

private:
    stdfs::path Data() const { return game_ / "data"; }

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

// Activation and deactivation, each on its own.
struct Costs {
    Cost in;
    Cost out;

    void KeepBest(const Costs& other)
    {
        in.KeepBest(other.in);
        out.KeepBest(other.out);
    }
};

struct Timing {
    Costs program;
    Costs checked; // the program with its checks
    Costs baseline;
};

template <typename In, typename Out> Costs MeasureBoth(In in, Out out)
{
    return {Measure(in), Measure(out)};
}

// The best of a few alternating rounds: the least disturbed by the rest of
// the machine.
Timing MeasureRun(const stdfs::path& root, int files)
{
    const ModLayout layout(root, files);
    Timing best;
    for (int round = 0; round < kRounds; ++round) {
        best.baseline.KeepBest(
            MeasureBoth([&] { layout.BaselineIn(); }, [&] { layout.BaselineOut(); }));
        best.program.KeepBest(
            MeasureBoth([&] { layout.Activate(false); }, [&] { layout.Deactivate(false); }));
        best.checked.KeepBest(
            MeasureBoth([&] { layout.Activate(true); }, [&] { layout.Deactivate(true); }));
    }
    return best;
}

double Ratio(const Cost& a, const Cost& b)
{
    return a.cpu / b.cpu;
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
        std::printf("transfer_bench: activation / deactivation, best of %d rounds, processor "
                    "time (user and system)\n",
                    kRounds);
        std::printf("  %d listed files (%d in one folder, %d sound, %d strings)\n", files,
                    files - kSoundFiles - kStringFiles, kSoundFiles, kStringFiles);
        const auto line = [](const char* what, const Costs& costs) {
            std::printf("  %-40s %7.3f s / %7.3f s\n", what, costs.in.cpu, costs.out.cpu);
        };
        line("program (backup, record, transfers):", full.program);
        line("the same with the checks before each:", full.checked);
        line("baseline (rename(2) in and out):", full.baseline);
        std::printf("  ratio program / baseline: %.2f / %.2f\n",
                    Ratio(full.program.in, full.baseline.in),
                    Ratio(full.program.out, full.baseline.out));
        std::printf("  ratio with checks / baseline: %.2f / %.2f (target <= 1.5)\n",
                    Ratio(full.checked.in, full.baseline.in),
                    Ratio(full.checked.out, full.baseline.out));
        std::printf("  ratio %d-file run / %d-file run, with checks: %.2f / %.2f, baseline: "
                    "%.2f / %.2f (linear = 0.5)\n",
                    files / 2, files, Ratio(half.checked.in, full.checked.in),
                    Ratio(half.checked.out, full.checked.out),
                    Ratio(half.baseline.in, full.baseline.in),
                    Ratio(half.baseline.out, full.baseline.out));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer_bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    stdfs::current_path(previous, ignored);
    stdfs::remove_all(root, ignored);
    return status;
}
