// SPDX-License-Identifier: GPL-3.0-or-later
// Word lists too large for the memory that is left: one that fits once opens, one that does
// not fails with the error Windows gives and changes nothing. A program of its own, so that
// no earlier test has left freed memory behind that a limit on new memory would not see.

#include "core/files/PlatformError.h"
#include "core/words/DataFiles.h"
#include "tests/support/CoreFixtures.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include "tests/support/ChildProcess.h"

#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define TANGOMASU_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TANGOMASU_ASAN 1
#endif
#endif

// Runs `step` in a child process whose address space may grow by at most `room` bytes beyond
// what it holds now, and returns the step's exit code (or -1 when it could not be run).
// Address space, not resident memory, so that the limit holds whatever the system does with
// pages that are reserved and not yet touched.
#if !defined(_WIN32) && !defined(TANGOMASU_ASAN)
int RunWithMemoryRoom(std::size_t room, const std::function<int()>& step) {
    return RunInChild([&] {
        long pages = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            return 100;
        std::fclose(statm);
        const auto now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        const rlimit limit{now + room, now + room};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 101;
        return step();
    });
}
#else
// Never called: HugeLine skips every test here.
int RunWithMemoryRoom(std::size_t, const std::function<int()>&) {
    return -1;
}
#endif

// An open and an import of one huge line.
class HugeLine : public testing::TestWithParam<bool> {
protected:
    static constexpr std::size_t kSize = 64u << 20;

    void SetUp() override {
#if defined(_WIN32) || defined(TANGOMASU_ASAN)
        GTEST_SKIP() << "needs an address-space limit (POSIX, and not under AddressSanitizer's "
                        "shadow memory)";
#endif
    }

    ScratchFolder dir_;
    FilePath Path(std::string_view name) const {
        return dir_.Path(name);
    }
};

// A word list of one line of 64 MB opens where there is room for it and half as much again:
// it is never held twice.
TEST_P(HugeLine, ThatFitsInMemoryOnceOpens) {
    const bool import = GetParam();
    std::string content(kSize, 'q');
    content[0] = '"';
    content.replace(content.size() - 8, 8, "\"\r\n\"h\"\r\n");
    const FilePath path = Path("fits.tmw");
    WriteRaw(path, content);
    content = std::string();
    const int result = RunWithMemoryRoom(kSize + kSize / 2, [&] {
        try {
            WordGrid grid;
            if (import) {
                ImportVer2File(path, grid);
                return grid.Words[1].size() == kSize - 7 - 2 && grid.Hints[1] == "h" ? 0 : 2;
            }
            grid = ReadDataFile(path);
            return grid.Words[1].size() == kSize - 7 && grid.Words[2] == "\"h\"" ? 0 : 2;
        } catch (const PlatformError& error) {
            std::fprintf(stderr, "raised: %s\n", error.what());
            return 1;
        }
    });
    EXPECT_EQ(result, 0);
}

// A file larger than the memory left: the error Windows gives for it, and the grid as it was.
TEST_P(HugeLine, TooLargeForMemoryFailsCleanly) {
    const bool import = GetParam();
    const FilePath path = Path("too-large.tmw");
    WriteRaw(path, "");
    std::filesystem::resize_file(path.Native(), kSize); // NUL bytes, one line, no disk used
    const WordGrid before = NumberedGrid("kept");
    const int result = RunWithMemoryRoom(kSize / 2, [&] {
        WordGrid grid = before;
        try {
            if (import)
                ImportVer2File(path, grid);
            else
                grid = ReadDataFile(path);
        } catch (const PlatformError& error) {
            if (error.message() != "I/O ｴﾗｰ (8)"_sj)
                return 3;
            return grid == before ? 0 : 4;
        }
        return 2; // read in less room than its size
    });
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, HugeLine, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "import" : "open";
                         });

} // namespace
