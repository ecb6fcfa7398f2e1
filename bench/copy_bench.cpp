// CopyTextFile against cp on a large text file of short CR LF lines: prints
// the throughput of each, their ratio and the peak resident memory of the
// copy. Each copy runs in a process of its own, so that its peak memory is
// its own.
//
//   copy_bench [megabytes]       run the benchmark (default 256 MB)
//   copy_bench --copy SRC DST REPORT
//                                 copy once and write the peak resident
//                                 memory (KiB) to REPORT (used internally)

#include "modinfo/TextFile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace stdfs = std::filesystem;

namespace {

constexpr int kRounds = 5;
constexpr double kMiB = 1024.0 * 1024.0;

// The process's peak resident memory in KiB, from the kernel's own account.
long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Lines like the mod information file's entries, 20 to 40 bytes each.
void Generate(const stdfs::path& path, std::uintmax_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    std::uintmax_t written = 0;
    unsigned long counter = 0;
    while (written < size) {
        chunk.clear();
        while (chunk.size() < (1u << 20)) {
            chunk += "data\\3ddata\\units\\u";
            chunk += std::to_string(counter * 2654435761ul % 100000000ul);
            chunk += counter % 3 == 0 ? ".bmp\r\n" : "\r\n";
            ++counter;
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        written += chunk.size();
    }
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string Quoted(const stdfs::path& path)
{
    // Appended rather than "'" + ...: GCC 12 at -O3 warns falsely
    // (-Wrestrict) about the insert that the latter makes.
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// Runs a command through the shell; returns its wall-clock seconds.
double Timed(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool SameBytes(const stdfs::path& a, const stdfs::path& b)
{
    if (stdfs::file_size(a) != stdfs::file_size(b))
        return false;
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    std::string bufA(1 << 20, '\0');
    std::string bufB(1 << 20, '\0');
    while (inA && inB) {
        inA.read(bufA.data(), static_cast<std::streamsize>(bufA.size()));
        inB.read(bufB.data(), static_cast<std::streamsize>(bufB.size()));
        if (inA.gcount() != inB.gcount() ||
            bufA.compare(0, static_cast<std::size_t>(inA.gcount()), bufB, 0,
                         static_cast<std::size_t>(inB.gcount())) != 0)
            return false;
    }
    return true;
}

int CopyOnce(const std::string& source, const std::string& target, const std::string& report)
{
    ks::CopyTextFile(source, target);
    std::ofstream(report) << PeakResidentKiB() << '\n';
    return 0;
}

int Bench(std::uintmax_t megabytes)
{
    const stdfs::path self = stdfs::read_symlink("/proc/self/exe");
    const stdfs::path folder =
        stdfs::temp_directory_path() /
        ("ks-copy-bench-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    stdfs::create_directories(folder);
    const stdfs::path source = folder / "source.txt";
    const stdfs::path target = folder / "target.txt";
    const stdfs::path report = folder / "report.txt";

    Generate(source, megabytes * 1024 * 1024);
    const double size = static_cast<double>(stdfs::file_size(source));
    std::cout << "source: " << size / kMiB << " MiB of short CR LF lines in " << folder << "\n";

    // Read once so that both start from a warm page cache.
    Timed("cat " + Quoted(source) + " > /dev/null");

    double bestCp = 1e30;
    double bestOurs = 1e30;
    long peakKiB = 0;
    bool identical = true;
    for (int round = 0; round < kRounds; ++round) {
        stdfs::remove(target);
        bestCp = std::min(bestCp, Timed("/bin/cp " + Quoted(source) + " " + Quoted(target)));
        stdfs::remove(target);
        bestOurs = std::min(bestOurs, Timed(Quoted(self) + " --copy " + Quoted(source) + " " +
                                            Quoted(target) + " " + Quoted(report)));
        std::ifstream(report) >> peakKiB;
        if (round == 0)
            identical = SameBytes(source, target);
    }
    stdfs::remove_all(folder);

    const double ratio = bestOurs / bestCp;
    std::printf("cp           %7.3f s  %8.1f MiB/s\n", bestCp, size / kMiB / bestCp);
    std::printf("CopyTextFile %7.3f s  %8.1f MiB/s\n", bestOurs, size / kMiB / bestOurs);
    std::printf("ratio (CopyTextFile / cp time): %.2f   (target: at most 2.00)\n", ratio);
    std::printf("peak resident memory of the copy: %.1f MiB   (target: under 16 MiB)\n",
                static_cast<double>(peakKiB) / 1024.0);
    std::printf("copy identical to source: %s\n", identical ? "yes" : "NO");
    std::printf("best of %d rounds each, page cache warm\n", kRounds);
    return identical ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 5 && std::string(argv[1]) == "--copy")
            return CopyOnce(argv[2], argv[3], argv[4]);
        std::uintmax_t megabytes = 256;
        if (argc == 2)
            megabytes = std::strtoull(argv[1], nullptr, 10);
        return Bench(megabytes);
    } catch (const std::exception& error) {
        std::cerr << "copy_bench: " << error.what() << "\n";
        return 2;
    }
}
