// Activation and deactivation of a generated mod as a player runs them: the
// program's window started in the mod folder (its start reads where the mod
// stands), then a click on Activate and, once its report is shown, a click
// on Deactivate, each timed from the click to its report's text (the checks
// before the command, the backup of the game's sound files and the record of
// what goes in, the transfers, the "KSinfo.dat" rewrite, the state the window
// shows afterwards, the report). The game's buildings folder already holds
// files of its own, as a played game's does. Against a floor that moves the
// same files with the system's own calls (rename(2); MoveFileExW and
// DeleteFileW, with the long form of the paths, on Windows) and copies the
// sound files with the standard library, the folders made and removed
// outside its time.
//
// Prints the medians of the rounds, elapsed times compared (the player
// waits for elapsed time, a flush or the Wine server included), and beside
// them the processor times (user and system), which tell where the time
// goes. On Windows that is GetProcessTimes, whose system time holds the file
// system's work done for the process; under Wine part of that work is the
// Wine server's, in a process of its own, whose processor time is added
// where the server can be found (one Wine session running). Then the ratio
// of a run of half the files to the full run (about 0.5 when the cost is
// linear in the number of files; a folder read per name looked up would
// make it nearer 0.25).
//
// The window runs on the headless toolkit's backend, whose boxes are
// recorded (the report's text is made as for a box); on Windows the Win32
// backend's message queue is looked at between the file system's operations
// as the window's own is (every few milliseconds).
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
//   transfer_bench [files [rounds [game files]]]
//       files: listed files in the full run (default 20000); rounds: the
//       median of so many (default 5; 0 prints the memory only); game files:
//       the game's own in its buildings folder (default 2000)

#include "CommandTexts.h"
#include "MainUnit.h"
#include "modinfo/GameFinder.h"
#include "modinfo/ModInfo.h"
#include "modinfo/TextFile.h"
#include "transfer/SharedState.h"
#include "ui/Toolkit.h"
#include "ui/headless/HeadlessBackend.h"
#ifdef _WIN32
#include "ui/win32/Win32Backend.h"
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
#include <memory>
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

// The window's toolkit for the benchmark: the headless one, its boxes
// recorded; on Windows the message queue is looked at too, as the Win32
// backend looks at it while a command runs.
class BenchBackend : public ks::ui::headless::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;

    void KeepResponding() override
    {
        HeadlessBackend::KeepResponding();
#ifdef _WIN32
        ks::ui::win32::NativeBackend().KeepResponding();
#endif
    }
};

ks::ui::headless::ScriptedDialogs dialogs;
BenchBackend backend(dialogs);

// One generated mod and game folder, each in a folder of its own under root;
// the game has its sound lists and, in its buildings folder, files of its
// own. The names are made from their numbers, not kept: the layout adds
// little to the program at rest.
class ModLayout {
public:
    ModLayout(const stdfs::path& root, int files, int gameFiles)
        : mod_(root / "mod"), game_(root / "game"), buildings_(files - kSoundFiles - kStringFiles)
    {
        stdfs::create_directories(mod_);
        stdfs::create_directories(Data() / "sfx");
        for (const char* list : ks::kGameSoundLists)
            std::ofstream(Data() / "sfx" / list, std::ios::binary) << "the game's list\r\n";
        stdfs::create_directories(Buildings());
        for (int i = 0; i < gameFiles; ++i)
            std::ofstream(Buildings() / ("game building " + std::to_string(i) + ".xbf"),
                          std::ios::binary)
                << "the game's\r\n";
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

    // The program's window, started in the mod folder as a player starts
    // it: it reads where the mod stands.
    void Start()
    {
        stdfs::current_path(mod_);
        dialogs.Clear();
        form_ = std::make_unique<ks::TMainForm>();
        ks::MainForm = form_.get();
        form_->Activate();
        Expect("the window's start", {});
    }

    // A click on Activate, until its report is shown.
    void ClickActivate()
    {
        dialogs.Clear();
        form_->InstallButton.Click();
        Expect("Activate", {ks::kActivatedText});
    }

    void ClickDeactivate()
    {
        dialogs.Clear();
        form_->UninstallButton.Click();
        Expect("Deactivate", {ks::kDeactivatedText});
    }

    // The window closed, the program's state as at a new start.
    void Close()
    {
        ks::MainForm = nullptr;
        form_.reset();
        ks::InfoFile.Close();
        ks::ErrorText.clear();
        ks::GamePath.clear();
        ks::CurrentLine.clear();
    }

    // The floor: what the program does, with nothing of its own in the way
    // (no mod information file to read, no name matching, no checks, no
    // record, no report), the game's folders made before and removed after.
    void MakeFolders() const
    {
        for (const char* folder : {"3ddata/textures", "3ddata/units", "model", "strings"})
            stdfs::create_directories(Data() / folder);
    }

    void FloorIn() const
    {
        for (int i = 0; i < buildings_; ++i)
            MoveFileOrThrow(mod_ / Building(i), Buildings() / Building(i));
        for (int i = 0; i < kSoundFiles; ++i)
            stdfs::copy_file(mod_ / Sound(i), Data() / "sfx" / Sound(i),
                             stdfs::copy_options::overwrite_existing);
        for (int i = 0; i < kStringFiles; ++i)
            MoveFileOrThrow(mod_ / Strings(i), Data() / "strings" / Strings(i));
    }

    void FloorOut() const
    {
        for (int i = 0; i < buildings_; ++i)
            MoveFileOrThrow(Buildings() / Building(i), mod_ / Building(i));
        for (int i = 0; i < kSoundFiles; ++i)
            DeleteFileOrThrow(Data() / "sfx" / Sound(i));
        for (int i = 0; i < kStringFiles; ++i)
            MoveFileOrThrow(Data() / "strings" / Strings(i), mod_ / Strings(i));
    }

    void RemoveFolders() const
    {
        for (const char* folder : {"3ddata/textures", "3ddata/units", "model", "strings"})
            stdfs::remove(Data() / folder);
    }

private:
    static std::string Building(int i) { return "building" + std::to_string(i) + ".xbf"; }
    static std::string Sound(int i) { return "sound" + std::to_string(i) + ".txt"; }
    static std::string Strings(int i) { return "strings" + std::to_string(i) + ".str"; }

    stdfs::path Data() const { return game_ / "data"; }
    stdfs::path Buildings() const { return Data() / "3ddata" / "buildings"; }

    std::string Add(const std::string& name) const
    {
        std::ofstream(mod_ / name, std::ios::binary) << "content of " << name << "\r\n";
        return name;
    }

    // The boxes shown were `expected`; an error box or another report stops
    // the benchmark.
    static void Expect(const char* step, const std::vector<std::string>& expected)
    {
        const std::vector<std::string> shown = dialogs.Messages();
        if (shown == expected)
            return;
        std::string text = std::string(step) + " showed:";
        for (const std::string& box : shown)
            text += "\n" + box;
        throw std::runtime_error(text);
    }

    stdfs::path mod_;
    stdfs::path game_;
    int buildings_;
    std::unique_ptr<ks::TMainForm> form_;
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
void PrintPeakMemory(const stdfs::path& root, int files, int gameFiles)
{
    ModLayout layout(root, files, gameFiles);
    layout.Start();
    const Memory rest = MemoryNow();
    heap::StartCount();
    layout.ClickActivate();
    const auto activationPeak = static_cast<double>(heap::EndCount());
    heap::StartCount();
    layout.ClickDeactivate();
    const auto deactivationPeak = static_cast<double>(heap::EndCount());
    layout.Close();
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

// Elapsed time, and the processor time spent for this process.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

template <typename Action> Cost Measure(Action action)
{
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = ProcessorSeconds();
    action();
    const double cpu = ProcessorSeconds() - startCpu;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpu};
}

// The rounds' costs of one step, and their median (elapsed and processor
// times each the median of their own).
class Costs {
public:
    void Add(const Cost& cost) { costs_.push_back(cost); }

    Cost Median() const
    {
        const auto median = [this](double Cost::*part) {
            std::vector<double> values;
            for (const Cost& cost : costs_)
                values.push_back(cost.*part);
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            return n == 0       ? 0.0
                   : n % 2 == 1 ? values[n / 2]
                                : (values[n / 2 - 1] + values[n / 2]) / 2;
        };
        return {median(&Cost::wall), median(&Cost::cpu)};
    }

private:
    std::vector<Cost> costs_;
};

struct Timing {
    Costs start;      // the window's start: it reads where the mod stands
    Costs activate;   // the click on Activate, to its report
    Costs deactivate; // the click on Deactivate, to its report
    Costs floorIn;
    Costs floorOut;
};

// A few alternating rounds. Each round starts with the next of the two, so
// that neither is always the first to meet the folders as the other left
// them.
Timing MeasureRun(const stdfs::path& root, int files, int gameFiles, int rounds)
{
    ModLayout layout(root, files, gameFiles);
    Timing timing;
    const auto measureOne = [&](int which) {
        if (which == 0) {
            layout.MakeFolders();
            timing.floorIn.Add(Measure([&] { layout.FloorIn(); }));
            timing.floorOut.Add(Measure([&] { layout.FloorOut(); }));
            layout.RemoveFolders();
        } else {
            timing.start.Add(Measure([&] { layout.Start(); }));
            timing.activate.Add(Measure([&] { layout.ClickActivate(); }));
            timing.deactivate.Add(Measure([&] { layout.ClickDeactivate(); }));
            layout.Close();
        }
    };
    for (int round = 0; round < rounds; ++round)
        for (int step = 0; step < 2; ++step)
            measureOne((round + step) % 2);
    return timing;
}

// Thrown when the memory was all that was asked for.
struct NothingMore {};

// Elapsed times, compared.
double Ratio(const Costs& a, const Costs& b)
{
    return a.Median().wall / b.Median().wall;
}

} // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int gameFiles = argc > 3 ? std::atoi(argv[3]) : 2000;
    if (files < 2 * (kSoundFiles + kStringFiles) || rounds < 0 || gameFiles < 0) {
        std::cerr << "usage: transfer_bench [files [rounds [game files]]] (at least "
                  << 2 * (kSoundFiles + kStringFiles) << " files; 0 rounds: the memory only)\n";
        return 2;
    }
    const char* processorKind = !ProcessorTimeIsWhole()
                                    ? "the program's own (the Wine server's is not to be had)"
#ifdef _WIN32
                                : !WineServerStat().empty() ? "the program's and the Wine server's"
#endif
                                                            : "user and system";
#ifdef _WIN32
    constexpr const char* kFloor = "floor (MoveFileExW, DeleteFileW):";
    constexpr double kTarget = 1.10;
#else
    constexpr const char* kFloor = "floor (rename(2), remove(3)):";
    constexpr double kTarget = 1.5;
#endif
    const stdfs::path previous = stdfs::current_path();
    const stdfs::path root =
        stdfs::temp_directory_path() /
        ("ks-transfer-bench-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    ks::ui::Application.SetTitle(ks::kApplicationTitle);
    ks::ui::Application.Initialize(backend);
    int status = 0;
    try {
        PrintPeakMemory(root / "memory", files, gameFiles);
        std::fflush(stdout);
        if (rounds == 0)
            throw NothingMore();
        const Timing full = MeasureRun(root / "full", files, gameFiles, rounds);
        const Timing half = MeasureRun(root / "half", files / 2, gameFiles, rounds);
        std::printf("transfer_bench: the window's commands as a player clicks them / the floor, "
                    "median of %d rounds, elapsed time (processor time: %s)\n",
                    rounds, processorKind);
        std::printf("  %d listed files (%d in one folder, %d sound, %d strings); the game's "
                    "buildings folder holds %d of its own\n",
                    files, files - kSoundFiles - kStringFiles, kSoundFiles, kStringFiles,
                    gameFiles);
        const auto line = [](const char* what, const Costs& in, const Costs* out) {
            const Cost a = in.Median();
            if (out == nullptr) {
                std::printf("  %-40s %7.3f s           (processor %.3f s)\n", what, a.wall, a.cpu);
                return;
            }
            const Cost b = out->Median();
            std::printf("  %-40s %7.3f s / %7.3f s (processor %.3f s / %.3f s)\n", what, a.wall,
                        b.wall, a.cpu, b.cpu);
        };
        line("click on Activate / on Deactivate:", full.activate, &full.deactivate);
        line(kFloor, full.floorIn, &full.floorOut);
        line("the window's start (where the mod stands):", full.start, nullptr);
        std::printf("  ratio click / floor: %.2f / %.2f (target <= %.2f)\n",
                    Ratio(full.activate, full.floorIn), Ratio(full.deactivate, full.floorOut),
                    kTarget);
        std::printf("  ratio start and click on Activate / floor: %.2f\n",
                    (full.start.Median().wall + full.activate.Median().wall) /
                        full.floorIn.Median().wall);
        std::printf("  the same for %d files: click / floor %.2f / %.2f (target <= %.2f)\n",
                    files / 2, Ratio(half.activate, half.floorIn),
                    Ratio(half.deactivate, half.floorOut), kTarget);
        std::printf("  ratio %d-file run / %d-file run, click: %.2f / %.2f, floor: %.2f / %.2f "
                    "(linear = 0.5)\n",
                    files / 2, files, Ratio(half.activate, full.activate),
                    Ratio(half.deactivate, full.deactivate), Ratio(half.floorIn, full.floorIn),
                    Ratio(half.floorOut, full.floorOut));
    } catch (const NothingMore&) {
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer_bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    stdfs::current_path(previous, ignored);
    stdfs::remove_all(root, ignored);
    ks::ui::Application.Terminate();
    return status;
}
