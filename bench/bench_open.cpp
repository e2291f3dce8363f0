// Figures for the worst files a user can pick: a 100 MB file without a single line end,
// opened as a puzzle data file and imported as a version-2 word file, and a 100 MB log of
// short lines. Prints elapsed time and peak memory beside the goals; it asserts nothing.
//
//   bench_open [megabytes]     (default 100)

#include "data/DataFiles.h"

#include "platform/FilePath.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

// Peak resident set size of this process so far, in MiB (0 where it cannot be asked).
double PeakRssMiB() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
#else
    return 0.0;
#endif
}

// Writes `size` bytes a chunk at a time, so that making the file costs no memory.
void MakeFile(const FilePath& path, std::size_t size,
              const std::function<void(std::string&)>& fill) {
    std::ofstream file(path.Native(), std::ios::binary | std::ios::trunc);
    if (!file) {
        std::fprintf(stderr, "cannot create %s\n", path.Native().string().c_str());
        std::exit(1);
    }
    std::string chunk(std::size_t{1} << 20, 'a');
    fill(chunk);
    for (std::size_t written = 0; written < size;) {
        const std::size_t n = std::min(chunk.size(), size - written);
        file.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

// A fresh folder of its own under the system's temporary folder, removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        for (int k = 0;; ++k) {
            path = std::filesystem::temp_directory_path() /
                   ("bench_open." + std::to_string(std::rand()) + std::to_string(k));
            if (std::filesystem::create_directory(path))
                break;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    FilePath filePath(const char* name) const { return FilePath(path / name); }
};

double MedianSeconds(int runs, const std::function<void()>& run) {
    std::vector<double> seconds;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    const std::size_t size = megabytes * 1000 * 1000;
    const double fileMiB = static_cast<double>(size) / (1024.0 * 1024.0);
    constexpr int Runs = 5;

    const ScratchFolder dir;
    const FilePath noLineEnd = dir.filePath("no-line-end.log");
    const FilePath shortLines = dir.filePath("short-lines.log");
    // Printable bytes and bare LFs, as a Unix log: one line by the program's rules.
    MakeFile(noLineEnd, size, [](std::string& chunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = i % 80 == 79 ? '\n' : static_cast<char>('!' + i % 90);
    });
    MakeFile(shortLines, size, [](std::string& chunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = i % 64 == 62 ? '\r' : i % 64 == 63 ? '\n' : static_cast<char>('a' + i % 26);
    });
    const double baseline = PeakRssMiB();
    std::printf("file: %zu bytes (%.1f MiB); peak RSS before opening: %.1f MiB\n", size, fileMiB,
                baseline);

    std::size_t cellBytes = 0;
    const double openSeconds = MedianSeconds(Runs, [&] {
        const WordGrid grid = ReadDataFile(noLineEnd);
        cellBytes = grid.Words[1].size();
    });
    const double openPeak = PeakRssMiB();
    std::printf("open, no line end:    median %.3f s of %d (goal: within about 2 s); word 1 "
                "holds %zu bytes\n",
                openSeconds, Runs, cellBytes);
    std::printf("                      peak RSS %.1f MiB = %.2f x the file, %.2f x above the "
                "baseline (goal: a small multiple)\n",
                openPeak, openPeak / fileMiB, (openPeak - baseline) / fileMiB);

    int words = 0;
    const double importSeconds = MedianSeconds(Runs, [&] {
        WordGrid grid;
        words = ImportVer2File(noLineEnd, grid);
    });
    std::printf("import, no line end:  median %.3f s of %d, N = %d; peak RSS %.1f MiB\n",
                importSeconds, Runs, words, PeakRssMiB());

    const double linesSeconds = MedianSeconds(Runs, [&] { (void)ReadDataFile(shortLines); });
    std::printf("open, short lines:    median %.6f s of %d (only the first 80 lines are read)\n",
                linesSeconds, Runs);

    WordGrid huge = ReadDataFile(noLineEnd);
    const FilePath saved = dir.filePath("saved.tmd");
    const double saveSeconds = MedianSeconds(Runs, [&] { WriteDataFile(saved, huge); });
    std::printf("save of that grid:    median %.3f s of %d; peak RSS %.1f MiB\n", saveSeconds, Runs,
                PeakRssMiB());
    return 0;
}
