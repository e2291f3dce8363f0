// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixtures that need nothing but the core, shared by the core's tests and the window tests:
// bytes shown readably in a failure message, a grid whose every cell differs (of any size), and
// a write that fails as a full disk does.

#include "core/files/TextFile.h"
#include "core/words/WordList.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

// Printable ASCII as it is, every other byte in hex, in quotes.
inline std::string ShownBytes(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string shown = "\"";
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += digits[u >> 4];
            shown += digits[u & 15];
        }
    }
    return shown + "\"";
}

// A grid whose every cell is different, so that a swapped or shifted cell shows.
inline WordGrid NumberedGrid(const char* prefix) {
    WordGrid grid;
    for (int row = 1; row <= kWordRows; ++row) {
        grid.Words[row] = prefix + std::string("w") + std::to_string(row);
        grid.Hints[row] = prefix + std::string("h") + std::to_string(row);
    }
    return grid;
}

// A grid like NumberedGrid whose every cell is `cellBytes` long, so that a save of it takes
// many writes.
inline WordGrid LargeGrid(const char* prefix, std::size_t cellBytes) {
    WordGrid grid = NumberedGrid(prefix);
    for (int row = 1; row <= kWordRows; ++row)
        for (Bytes* cell : {&grid.Words[row], &grid.Hints[row]})
            cell->resize(std::max(cell->size(), cellBytes), static_cast<char>('a' + row % 26));
    return grid;
}

// The system's own code for a full disk, as a write fails with it.
#ifdef _WIN32
constexpr int kDiskFullError = 112; // ERROR_DISK_FULL
#else
constexpr int kDiskFullError = ENOSPC;
#endif

// Every write fails with `osError` while the scope lasts.
struct WriteFaultScope {
    explicit WriteFaultScope(int osError) { textfile_testing::FailWritesWith(osError); }
    ~WriteFaultScope() { textfile_testing::FailWritesWith(0); }
    WriteFaultScope(const WriteFaultScope&) = delete;
    WriteFaultScope& operator=(const WriteFaultScope&) = delete;
};
