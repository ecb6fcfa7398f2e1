// Activation and deactivation of a generated mod, each as its command runs it
// (the checks before it, the backup of the game's sound files and the record of
// what goes in, the transfers, the restore and the backup's removal), against
// a baseline that makes the same folders and moves the same files with the
// system's own calls (rename(2); MoveFileExW and DeleteFileW, with the long
// form of the paths, on Windows) and
// copies the sound files with the standard library. Prints the times, their
// ratios (activation / deactivation), and the ratio of a run of half the
// files to the full run (about 0.5 when the cost is linear in the number of
// files; a folder scan per name lookup would make it about 0.25). The times
// compared are processor times (user and system), which other work on a busy
// machine disturbs far less than elapsed times; all are printed. On Windows
// that is GetProcessTimes, whose system time holds the file system's work
// done for the process. Under Wine part of that work is the Wine server's,
// in a process of its own, so its processor time is added; where the server
// cannot be found (several Wine sessions running), elapsed times are
// compared. (Most of a move under Wine is the process's own all the same:
// Wine looks a missing name up by reading the whole folder in the process.)
//
// The program's runs go as the window runs a command: in an event handler,
// the window toolkit's backend responding between the file system's
// operations (the Win32 one, whose windowless message queue is looked at
// every few milliseconds, on Windows; the headless one natively).
//
// First of all, before anything else the process does raises its peak, it
// prints the peak memory of one activation and deactivation of the full mod
// over the memory of the program at rest: the working set (resident set)
// the system reports, and the program's own peak of live heap blocks for
// each command, counted by this program's operator new (as a heap profiler
// would count them). The two differ by what the system's libraries hold:
// under Wine, listing a folder keeps every name in it in Wine's own memory
// while the listing is read.
//
//   transfer_bench [files [rounds]]   listed files in the full run (default
//                                     20000), best of rounds (default 5; 0
//                                     prints the memory only)

#include "modinfo/ModInfo.h"
#include "transfer/Checks.h"
#include "transfer/FolderStamps.h"
#include "transfer/Record.h"
#include "transfer/SavedGameFiles.h"
#include "transfer/SharedState.h"
#include "transfer/TakeOut.h"
#include "transfer/Transfer.h"
#include "ui/Toolkit.h"
#ifdef _WIN32
#include "ui/win32/Win32Backend.h"
#else
#include "ui/headless/HeadlessBackend.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#endif
// _msize on Windows, malloc_usable_size on Linux.
#include <malloc.h>

namespace stdfs = std::filesystem;

// While counting: how many bytes of heap blocks the program has taken since
// the count began, less those it gave back (blocks it held before count
// too), and the most that ever was; each block at the size the C library
// gave it. Not counting, the heap is left to the C library alone, so that
// the timed runs pay nothing for it.
namespace heap {
std::atomic<bool> counting{false};
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

std::int64_t SizeOf(void* block)
{
#ifdef _WIN32
    return static_cast<std::int64_t>(_msize(block));
#else
    return static_cast<std::int64_t>(malloc_usable_size(block));
#endif
}

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    if (counting) {
        const std::int64_t now = live += SizeOf(block);
        std::int64_t before = peak.load();
        while (now > before && !peak.compare_exchange_weak(before, now)) {
        }
    }
    return block;
}

void Free(void* block) noexcept
{
    if (block == nullptr)
        return;
    if (counting)
        live -= SizeOf(block);
    std::free(block);
}

void StartCount()
{
    live = 0;
    peak = 0;
    counting = true;
}

// The most the count reached, in bytes; the count ends.
std::int64_t EndCount()
{
    counting = false;
    return peak;
}
} // namespace heap

void* operator new(std::size_t size)
{
    return heap::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return heap::Allocate(size);
}
void operator delete(void* pointer) noexcept
{
    heap::Free(pointer);
}
void operator delete[](void* pointer) noexcept
{
    heap::Free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    heap::Free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    heap::Free(pointer);
}

namespace {

constexpr int kSoundFiles = 5;
constexpr int kStringFiles = 5;

#ifdef _WIN32
// A path in the long form the program's calls get.
std::wstring LongForm(const stdfs::path& path)
{
    return L"\\\\?\\" + stdfs::absolute(path).make_preferred().wstring();
}
#endif

// The system's own calls the baseline makes, the same the program makes.
void MoveFileOrThrow(const stdfs::path& from, const stdfs::path& to)
{
#ifdef _WIN32
    const bool moved = MoveFileExW(LongForm(from).c_str(), LongForm(to).c_str(), 0) != 0;
#else
    const bool moved = std::rename(from.c_str(), to.c_str()) == 0;
#endif
    if (!moved)
        throw std::runtime_error("move failed: " + from.string());
}

void DeleteFileOrThrow(const stdfs::path& path)
{
#ifdef _WIN32
    const bool deleted = DeleteFileW(LongForm(path).c_str()) != 0;
#else
    const bool deleted = std::remove(path.c_str()) == 0;
#endif
    if (!deleted)
        throw std::runtime_error("delete failed: " + path.string());
}

// One generated mod and game folder, each in a folder of its own under root.
// The names are made from their numbers, not kept: the layout adds little to
// the program at rest.
class ModLayout {
public:
    ModLayout(const stdfs::path& root, int files)
        : mod_(root / "mod"), game_(root / "game"), buildings_(files - kSoundFiles - kStringFiles)
    {
        stdfs::create_directories(mod_);
        stdfs::create_directories(game_ / "data" / "sfx");
        std::ofstream info(mod_ / ks::kInfoFileName, std::ios::binary);
        info << "Unactive\r\n" << game_.string() << "/\r\nbench mod\r\n";
        for (int i = 0; i < buildings_; ++i)
            info << Add(Building(i)) << "\r\n";
        info << "<textures>\r\n<units>\r\n<model>\r\n<sfx>\r\n";
        for (int i = 0; i < kSoundFiles; ++i)
            info << Add(Sound(i)) << "\r\n";
        info << "<strings>\r\n";
        for (int i = 0; i < kStringFiles; ++i)
            info << Add(Strings(i)) << "\r\n";
        if (!info)
            throw std::runtime_error("cannot write the mod information file");
    }

    // Activation as the command runs it, with the checks it makes before it
    // changes anything when `withChecks`.
    void Activate(bool withChecks) const
    {
        stdfs::current_path(mod_);
        ks::GamePath = GamePath();
        ks::ErrorText.clear();
        const ks::ModInfo info = ks::ReadModInfo();
        ks::CommandOutcome outcome;
        ks::FolderStamps listings;
        if (withChecks)
            ks::CheckBeforeActivating(info.listed, listings);
        ks::BackupSoundLists(info.listed, listings);
        ks::MoveModFilesIn(info, outcome, listings);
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
        ks::FolderStamps listings;
        if (withChecks)
            ks::CheckBeforeDeactivating(record, info.listed, listings);
        ks::MoveRecordedFilesOut(*record, outcome, listings);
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
        for (int i = 0; i < buildings_; ++i)
            MoveFileOrThrow(mod_ / Building(i), Data() / "3ddata" / "buildings" / Building(i));
        for (int i = 0; i < kSoundFiles; ++i)
            stdfs::copy_file(mod_ / Sound(i), Data() / "sfx" / Sound(i),
                             stdfs::copy_options::overwrite_existing);
        for (int i = 0; i < kStringFiles; ++i)
            MoveFileOrThrow(mod_ / Strings(i), Data() / "strings" / Strings(i));
    }

    void BaselineOut() const
    {
        for (int i = 0; i < buildings_; ++i)
            MoveFileOrThrow(Data() / "3ddata" / "buildings" / Building(i), mod_ / Building(i));
        for (int i = 0; i < kSoundFiles; ++i)
            DeleteFileOrThrow(Data() / "sfx" / Sound(i));
        for (int i = 0; i < kStringFiles; ++i)
            MoveFileOrThrow(Data() / "strings" / Strings(i), mod_ / Strings(i));
        for (const char* folder :
             {"3ddata/buildings", "3ddata/textures", "3ddata/units", "3ddata", "model", "strings"})
            stdfs::remove(Data() / folder);
    }

private:
    static std::string Building(int i) { return "building" + std::to_string(i) + ".xbf"; }
    static std::string Sound(int i) { return "sound" + std::to_string(i) + ".txt"; }
    static std::string Strings(int i) { return "strings" + std::to_string(i) + ".str"; }

    stdfs::path Data() const { return game_ / "data"; }
    std::string GamePath() const { return game_.string() + "/"; }

    std::string Add(const std::string& name) const
    {
        std::ofstream(mod_ / name, std::ios::binary) << "content of " << name << "\r\n";
        return name;
    }

    stdfs::path mod_;
    stdfs::path game_;
    int buildings_;
};

// The memory of the process now and at its peak so far, in bytes: the
// working set (resident) and the private memory (committed) on Windows; the
// resident set on Linux, whose peak is the high-water mark.
struct Memory {
    double resident = 0;
    double peakResident = 0;
    double committed = 0;
    double peakCommitted = 0;
};

Memory MemoryNow()
{
    Memory memory;
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        memory.resident = static_cast<double>(counters.WorkingSetSize);
        memory.peakResident = static_cast<double>(counters.PeakWorkingSetSize);
        memory.committed = static_cast<double>(counters.PagefileUsage);
        memory.peakCommitted = static_cast<double>(counters.PeakPagefileUsage);
    }
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        double kib = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %lf", &kib) == 1)
            memory.resident = kib * 1024;
        else if (std::sscanf(line.c_str(), "VmHWM: %lf", &kib) == 1)
            memory.peakResident = kib * 1024;
    }
    memory.committed = memory.resident;
    memory.peakCommitted = memory.peakResident;
#endif
    return memory;
}

// The peak memory of one activation and deactivation of `files` files over
// the program at rest just before, in MiB.
void PrintPeakMemory(const stdfs::path& root, int files)
{
    const ModLayout layout(root, files);
    const Memory rest = MemoryNow();
    heap::StartCount();
    layout.Activate(true);
    const auto activationPeak = static_cast<double>(heap::EndCount());
    heap::StartCount();
    layout.Deactivate(true);
    const auto deactivationPeak = static_cast<double>(heap::EndCount());
    const Memory after = MemoryNow();
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf("transfer_bench: peak memory of one activation and deactivation of %d files over "
                "the program at rest\n",
                files);
    std::printf("  the program's own heap blocks: peak %.1f MiB / %.1f MiB over\n",
                activationPeak / kMiB, deactivationPeak / kMiB);
#ifdef _WIN32
    std::printf("  working set: at rest %.1f MiB (peak so far %.1f), peak %.1f MiB: %.1f MiB over "
                "(target <= 4)\n",
                rest.resident / kMiB, rest.peakResident / kMiB, after.peakResident / kMiB,
                (after.peakResident - rest.resident) / kMiB);
    // Wine reports the private memory of the moment as its peak too: only
    // the working set's peak is one there.
    std::printf("  private memory: at rest %.1f MiB (peak so far %.1f), peak %.1f MiB: %.1f MiB "
                "over (under Wine: the memory after, not a peak)\n",
                rest.committed / kMiB, rest.peakCommitted / kMiB, after.peakCommitted / kMiB,
                (after.peakCommitted - rest.committed) / kMiB);
#else
    std::printf("  resident: at rest %.1f MiB (peak so far %.1f), peak %.1f MiB: %.1f MiB over "
                "(target <= 4)\n",
                rest.resident / kMiB, rest.peakResident / kMiB, after.peakResident / kMiB,
                (after.peakResident - rest.resident) / kMiB);
#endif
}

#ifdef _WIN32
// The whole of a file that Linux shows under /proc, read through Wine's
// drive Z:; empty when there is none.
std::string ReadProcFile(const std::string& path)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// Under Wine, the Wine server does part of every file operation in a
// process of its own: its processor time is counted with the program's, as
// Windows counts the system's work for a process in the process's own
// system time. The server is the one process Linux names "wineserver..."
// (found through Wine's drive Z:); "" when there is none or more than one
// (not under Wine, or other Wine sessions running), and elapsed times are
// compared instead.
const std::string& WineServerStat()
{
    static const std::string stat = [] {
        std::vector<std::string> found;
        WIN32_FIND_DATAA entry{};
        const HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
        if (search == INVALID_HANDLE_VALUE)
            return std::string();
        do {
            const std::string pid = entry.cFileName;
            if (pid.find_first_not_of("0123456789") == std::string::npos &&
                ReadProcFile("Z:\\proc\\" + pid + "\\comm").rfind("wineserver", 0) == 0)
                found.push_back("Z:\\proc\\" + pid + "\\stat");
        } while (FindNextFileA(search, &entry));
        FindClose(search);
        return found.size() == 1 ? found[0] : std::string();
    }();
    return stat;
}

// The Wine server's processor time so far (user and system), in seconds.
double WineServerSeconds()
{
    const std::string stat = ReadProcFile(WineServerStat());
    // After the name in parentheses: state, then 10 fields, then the user
    // and system times in ticks of 1/100 s.
    const std::size_t after = stat.rfind(')');
    if (after == std::string::npos)
        throw std::runtime_error("the Wine server's processor time is not to be had");
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (std::sscanf(stat.c_str() + after + 1,
                    " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        throw std::runtime_error("the Wine server's processor time is not to be had");
    return static_cast<double>(user + system) / 100.0;
}
#endif

// Whether the processor times compared include all the work done for the
// program: natively always; on Windows when no Wine server does part of it,
// or when the one that does is found.
bool ProcessorTimeIsWhole()
{
#ifdef _WIN32
    const bool underWine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return !underWine || !WineServerStat().empty();
#else
    return true;
#endif
}

// The processor time spent for this process so far (user and system), in
// seconds: its own, and the Wine server's for it.
double ProcessorSeconds()
{
#ifdef _WIN32
    FILETIME created{};
    FILETIME exited{};
    FILETIME system{};
    FILETIME user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &system, &user))
        throw std::runtime_error("the processor time of the process is not to be had");
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 |
                                   time.dwLowDateTime) /
               1e7;
    };
    return seconds(system) + seconds(user) + (WineServerStat().empty() ? 0.0 : WineServerSeconds());
#else
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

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
    const double startCpu = ProcessorSeconds();
    action();
    const double cpu = ProcessorSeconds() - startCpu;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu};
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

// As a click runs a command; an error leaves as it came (the toolkit would
// show it in a box).
template <typename Action> void AsACommand(Action action)
{
    std::exception_ptr error;
    ks::ui::Application.RunEvent([&] {
        try {
            action();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error)
        std::rethrow_exception(error);
}

// The best of a few alternating rounds: the least disturbed by the rest of
// the machine. Each round starts with the next of the three, so that none is
// always the first or the last to meet the folders as the others left them.
Timing MeasureRun(const stdfs::path& root, int files, int rounds)
{
    const ModLayout layout(root, files);
    Timing best;
    const auto measureOne = [&](int which) {
        if (which == 0)
            best.baseline.KeepBest(
                MeasureBoth([&] { layout.BaselineIn(); }, [&] { layout.BaselineOut(); }));
        else if (which == 1)
            best.program.KeepBest(
                MeasureBoth([&] { AsACommand([&] { layout.Activate(false); }); },
                            [&] { AsACommand([&] { layout.Deactivate(false); }); }));
        else
            best.checked.KeepBest(
                MeasureBoth([&] { AsACommand([&] { layout.Activate(true); }); },
                            [&] { AsACommand([&] { layout.Deactivate(true); }); }));
    };
    for (int round = 0; round < rounds; ++round)
        for (int step = 0; step < 3; ++step)
            measureOne((round + step) % 3);
    return best;
}

// Thrown when the memory was all that was asked for.
struct NothingMore {};

// The time compared: see the top of the file.
double TimeOf(const Cost& cost)
{
    static const bool whole = ProcessorTimeIsWhole();
    return whole ? cost.cpu : cost.wall;
}

double Ratio(const Cost& a, const Cost& b)
{
    return TimeOf(a) / TimeOf(b);
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (files < 2 * (kSoundFiles + kStringFiles) || rounds < 0) {
        std::cerr << "usage: transfer_bench [files [rounds]] (at least "
                  << 2 * (kSoundFiles + kStringFiles) << " files; 0 rounds: the memory only)\n";
        return 2;
    }
    const char* timeKind =
        !ProcessorTimeIsWhole() ? "elapsed time (the Wine server's processor time is not to be had)"
#ifdef _WIN32
        : !WineServerStat().empty() ? "processor time (user and system) of the program and the "
                                      "Wine server"
#endif
                                    : "processor time (user and system)";
#ifdef _WIN32
    constexpr const char* kBaseline = "baseline (MoveFileExW, DeleteFileW):";
    constexpr double kTarget = 1.10;
#else
    constexpr const char* kBaseline = "baseline (rename(2) in and out):";
    constexpr double kTarget = 1.5;
#endif
    const stdfs::path previous = stdfs::current_path();
    const stdfs::path root =
        stdfs::temp_directory_path() /
        ("ks-transfer-bench-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
#ifdef _WIN32
    ks::ui::Application.Initialize(ks::ui::win32::NativeBackend());
#else
    ks::ui::headless::Session headless;
#endif
    int status = 0;
    try {
        PrintPeakMemory(root / "memory", files);
        std::fflush(stdout);
        if (rounds == 0)
            throw NothingMore();
        const Timing full = MeasureRun(root / "full", files, rounds);
        const Timing half = MeasureRun(root / "half", files / 2, rounds);
        std::printf("transfer_bench: activation / deactivation, best of %d rounds, %s\n", rounds,
                    timeKind);
        std::printf("  %d listed files (%d in one folder, %d sound, %d strings)\n", files,
                    files - kSoundFiles - kStringFiles, kSoundFiles, kStringFiles);
        const auto line = [](const char* what, const Costs& costs) {
            std::printf(
                "  %-40s %7.3f s / %7.3f s (processor %.3f s / %.3f s, elapsed %.3f s / %.3f s)\n",
                what, TimeOf(costs.in), TimeOf(costs.out), costs.in.cpu, costs.out.cpu,
                costs.in.wall, costs.out.wall);
        };
        line("program (backup, record, transfers):", full.program);
        line("the same with the checks before each:", full.checked);
        line(kBaseline, full.baseline);
        std::printf("  ratio program / baseline: %.2f / %.2f\n",
                    Ratio(full.program.in, full.baseline.in),
                    Ratio(full.program.out, full.baseline.out));
        std::printf("  ratio with checks / baseline: %.2f / %.2f (target <= %.2f)\n",
                    Ratio(full.checked.in, full.baseline.in),
                    Ratio(full.checked.out, full.baseline.out), kTarget);
        std::printf("  the same for %d files: %.2f / %.2f (target <= %.2f)\n", files / 2,
                    Ratio(half.checked.in, half.baseline.in),
                    Ratio(half.checked.out, half.baseline.out), kTarget);
        std::printf("  ratio %d-file run / %d-file run, with checks: %.2f / %.2f, baseline: "
                    "%.2f / %.2f (linear = 0.5)\n",
                    files / 2, files, Ratio(half.checked.in, full.checked.in),
                    Ratio(half.checked.out, full.checked.out),
                    Ratio(half.baseline.in, full.baseline.in),
                    Ratio(half.baseline.out, full.baseline.out));
    } catch (const NothingMore&) {
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer_bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    stdfs::current_path(previous, ignored);
    stdfs::remove_all(root, ignored);
#ifdef _WIN32
    ks::ui::Application.Terminate();
#endif
    return status;
}
