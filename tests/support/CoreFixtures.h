// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the core's tests share: a fresh folder of their own, files written and read byte for
// byte, the message a call raises, the current folder changed for one test, and readable
// failure messages for word grids and paths (bytes shown by GridFixtures.h, which the window
// tests share).

#include "core/files/FilePath.h"
#include "core/text/Text.h"
#include "core/words/WordList.h"
#include "tests/support/FileFixtures.h"
#include "tests/support/GridFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            folder_ = std::filesystem::temp_directory_path() /
                      ("tangomasu-test-" + std::to_string(random()) + std::to_string(attempt));
            if (std::filesystem::create_directory(folder_))
                break;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The path of `name` in the folder; `name` is UTF-8 and may hold folders ("a/b.tmd").
    FilePath Path(std::string_view name) const {
        return FilePath(folder_ / std::filesystem::path(std::u8string(name.begin(), name.end())));
    }

private:
    std::filesystem::path folder_;
};

// WriteRawFile, failing the test where the file could not be written.
inline void WriteRaw(const FilePath& path, std::string_view bytes) {
    ASSERT_TRUE(WriteRawFile(path, bytes)) << path.Native();
}

// The current folder changed for as long as the scope lasts.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const std::filesystem::path& folder)
        : earlier_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolderScope() {
        std::error_code ignored;
        std::filesystem::current_path(earlier_, ignored);
    }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

private:
    std::filesystem::path earlier_;
};

// The rows that hold anything, as row:word/hint.
inline void PrintTo(const WordGrid& grid, std::ostream* out) {
    bool any = false;
    for (int row = 1; row <= kWordRows; ++row) {
        if (!grid.Words[row].empty() || !grid.Hints[row].empty()) {
            *out << row << ':' << ShownBytes(grid.Words[row]) << '/' << ShownBytes(grid.Hints[row])
                 << ' ';
            any = true;
        }
    }
    if (!any)
        *out << "<empty>";
}

// A table row's description as a test name: letters and digits kept, every other run of
// characters one underscore ("NEC row 13" -> "NEC_row_13").
inline std::string CaseIdentifier(std::string_view description) {
    std::string name;
    for (const char c : description) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "empty" : name;
}

// The name of a table test's row: its `name` member as an identifier.
struct CaseName {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return CaseIdentifier(info.param.name);
    }
};

// Bytes in hex ("82 a0"), or "(none)": optional results compared so that a failure shows them.
inline std::string Hex(const std::optional<std::string>& bytes) {
    if (!bytes)
        return "(none)";
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : *bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (!shown.empty())
            shown += ' ';
        shown += digits[u >> 4];
        shown += digits[u & 15];
    }
    return shown;
}

// A path shown as the system spells it.
inline void PrintTo(const FilePath& path, std::ostream* out) {
    *out << ShownBytes(path.DisplayText());
}
