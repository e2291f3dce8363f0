// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the worst files a user can pick: a file without a single line end, opened as a
// puzzle data file and imported as a version-2 word file, and a log of short lines of the same
// size, for each size asked (default 100 MB and 1 GB). Every figure is taken in a process of
// its own, so that its peak memory is that of one open alone, and printed beside its goal; it
// asserts nothing.
//
//   bench_open [megabytes ...]     (default 100 1000)

#include "core/files/FilePath.h"
#include "core/files/PlatformError.h"
#include "core/words/DataFiles.h"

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
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Peak resident set size of this process so far, in bytes (0 where it cannot be asked).
double PeakRssBytes() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0; // ru_maxrss is in KiB on Linux
#else
    return 0.0;
#endif
}

// Resident set size now, in bytes.
double RssBytes() {
#ifndef _WIN32
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long pages = 0;
        long resident = 0;
        const int got = std::fscanf(statm, "%ld %ld", &pages, &resident);
        std::fclose(statm);
        if (got == 2)
            return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
    }
#endif
    return 0.0;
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

struct Figure {
    double seconds = 0;
    double rssBefore = 0; // bytes resident when the step began
    double peak = 0;      // the process's peak resident bytes over the step
    long long result = 0; // what the step reports (a cell's size, N)
    bool failed = false;
};

// Runs `step` once in a child process of its own (where there are such) and returns its time
// and peak memory.
Figure Measure(const std::function<long long()>& step) {
    Figure figure;
#ifndef _WIN32
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Figure own;
        own.rssBefore = RssBytes();
        const auto start = std::chrono::steady_clock::now();
        try {
            own.result = step();
        } catch (const PlatformError& error) {
            std::fprintf(stderr, "  the step failed: %s\n", error.what());
            own.failed = true;
        }
        own.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        own.peak = PeakRssBytes();
        if (write(pipeEnds[1], &own, sizeof own) != static_cast<ssize_t>(sizeof own))
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    if (read(pipeEnds[0], &figure, sizeof figure) != static_cast<ssize_t>(sizeof figure))
        figure.failed = true;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
#else
    figure.rssBefore = RssBytes();
    const auto start = std::chrono::steady_clock::now();
    figure.result = step();
    figure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figure.peak = PeakRssBytes();
#endif
    return figure;
}

// The median of `runs` measurements by time; its peak is the largest of all.
Figure MeasureMedian(int runs, const std::function<long long()>& step) {
    std::vector<Figure> figures;
    for (int k = 0; k < runs; ++k)
        figures.push_back(Measure(step));
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
    Figure median = figures[figures.size() / 2];
    for (const Figure& figure : figures) {
        median.peak = std::max(median.peak, figure.peak);
        median.failed = median.failed || figure.failed;
    }
    return median;
}

constexpr double MiB = 1024.0 * 1024.0;

void PrintMemory(const char* what, const Figure& figure, double fileBytes) {
    const double goal = fileBytes * 1.10;
    std::printf("      %s: peak RSS %.1f MiB = %.3f x the file (goal: at most the file + 10 %% = "
                "%.1f MiB: %s); %.1f MiB of it before the open\n",
                what, figure.peak / MiB, figure.peak / fileBytes, goal / MiB,
                figure.peak <= goal ? "met" : "NOT met", figure.rssBefore / MiB);
}

// An open of a whole file: at most a second per gigabyte.
void PrintTime(const char* what, const Figure& figure, double fileBytes) {
    const double perGb = figure.seconds / (fileBytes / 1e9);
    std::printf("      %s: %.3f s per GB (goal: at most 1 s per GB)  %s\n", what, perGb,
                perGb <= 1.0 ? "met" : "NOT met");
}

void BenchSize(std::size_t megabytes) {
    const std::size_t size = megabytes * 1000 * 1000;
    const double fileBytes = static_cast<double>(size);
    constexpr int Runs = 3;

    const ScratchFolder dir;
    const FilePath noLineEnd = dir.filePath("no-line-end.log");
    const FilePath shortLines = dir.filePath("short-lines.log");
    const FilePath oneWord = dir.filePath("one-word.tmw");
    // Printable bytes and bare LFs, as a Unix log: one line by the program's rules.
    MakeFile(noLineEnd, size, [](std::string& chunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = i % 80 == 79 ? '\n' : static_cast<char>('!' + i % 90);
    });
    // One line with no line end of any kind, as a user's list without one: the same size, the
    // same figure expected (the reader looks for CR LF alone).
    const FilePath bareLine = dir.filePath("bare-line.log");
    MakeFile(bareLine, size, [](std::string&) {});
    MakeFile(shortLines, size, [](std::string& chunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = i % 64 == 62 ? '\r' : i % 64 == 63 ? '\n' : static_cast<char>('a' + i % 26);
    });
    // A version-2 file of one quoted word as long as the file and one quoted hint.
    MakeFile(oneWord, size, [](std::string& chunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>('a' + i % 26);
    });
    {
        std::fstream file(oneWord.Native(), std::ios::binary | std::ios::in | std::ios::out);
        const std::string tail = "\"\r\n\"h\"\r\n";
        file.seekp(0);
        file.put('"');
        file.seekp(static_cast<std::streamoff>(size - tail.size()));
        file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    }
    std::printf("== a file of %zu bytes (%.1f MiB)\n", size, fileBytes / MiB);

    // An open of a whole one-line file: its time, its memory, and at a gigabyte its rate.
    const auto openWhole = [&](const char* what, const FilePath& path) {
        const Figure open = MeasureMedian(Runs, [&] {
            const WordGrid grid = ReadDataFile(path);
            return static_cast<long long>(grid.Words[1].size());
        });
        std::printf("  %-20s median %.3f s of %d%s; word 1 holds %lld bytes\n",
                    (std::string(what) + ":").c_str(), open.seconds, Runs,
                    open.failed ? " (FAILED)" : "", open.result);
        PrintMemory(what, open, fileBytes);
        if (megabytes >= 1000)
            PrintTime(what, open, fileBytes);
    };
    openWhole("open, no line end", noLineEnd);
    openWhole("open, no LF at all", bareLine);

    const Figure import = MeasureMedian(Runs, [&] {
        WordGrid grid;
        return static_cast<long long>(ImportVer2File(noLineEnd, grid));
    });
    std::printf("  import, no line end: median %.3f s of %d%s, N = %lld\n", import.seconds, Runs,
                import.failed ? " (FAILED)" : "", import.result);
    PrintMemory("import, no line end", import, fileBytes);

    const Figure word = MeasureMedian(Runs, [&] {
        WordGrid grid;
        ImportVer2File(oneWord, grid);
        return static_cast<long long>(grid.Words[1].size());
    });
    std::printf("  import, one word:    median %.3f s of %d%s; word 1 holds %lld bytes\n",
                word.seconds, Runs, word.failed ? " (FAILED)" : "", word.result);
    PrintMemory("import, one word", word, fileBytes);

    const Figure lines = MeasureMedian(
        Runs, [&] { return static_cast<long long>(ReadDataFile(shortLines).Words[1].size()); });
    std::printf("  open, short lines:   median %.6f s of %d%s (only the first 80 lines are "
                "read); peak RSS %.1f MiB\n",
                lines.seconds, Runs, lines.failed ? " (FAILED)" : "", lines.peak / MiB);

    const FilePath saved = dir.filePath("saved.tmd");
    const Figure save = MeasureMedian(Runs, [&] {
        const WordGrid huge = ReadDataFile(noLineEnd);
        const auto start = std::chrono::steady_clock::now();
        WriteDataFile(saved, huge);
        return static_cast<long long>(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    });
    std::printf("  open and save again: median %.3f s of %d%s (the save alone %lld ms)\n",
                save.seconds, Runs, save.failed ? " (FAILED)" : "", save.result);
    PrintMemory("open and save again", save, fileBytes);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int k = 1; k < argc; ++k)
        sizes.push_back(std::strtoul(argv[k], nullptr, 10));
    if (sizes.empty())
        sizes = {100, 1000};
    std::printf("goal: an open's peak memory at most the file's size + 10 %%\n");
    for (const std::size_t megabytes : sizes)
        BenchSize(megabytes);
    return 0;
}
