#pragma once
// Fixtures of the word lists that need nothing but the core, shared by the core's tests and the
// window tests: a grid whose every cell differs, and a write that fails as a full disk does.

#include "data/WordList.h"
#include "platform/TextFile.h"

#include <string>

// A grid whose every cell is different, so that a swapped or shifted cell shows.
inline WordGrid NumberedGrid(const char* prefix) {
    WordGrid grid;
    for (int row = 1; row <= WordRows; ++row) {
        grid.Words[row] = prefix + std::string("w") + std::to_string(row);
        grid.Hints[row] = prefix + std::string("h") + std::to_string(row);
    }
    return grid;
}

// Every write fails with `osError` while the scope lasts.
struct WriteFaultScope {
    explicit WriteFaultScope(int osError) { textfile_testing::FailWritesWith(osError); }
    ~WriteFaultScope() { textfile_testing::FailWritesWith(0); }
    WriteFaultScope(const WriteFaultScope&) = delete;
    WriteFaultScope& operator=(const WriteFaultScope&) = delete;
};
