// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a puzzle data file, as a version-2 word file and as CP932
// text. Whatever a user can pick must load by the line rules or raise the error box's
// exception; nothing may crash, hang or break the invariants checked here.

#include "core/files/PlatformError.h"
#include "core/files/TextFile.h"
#include "core/text/Cp932.h"
#include "core/words/DataFiles.h"
#include "ui/files/FileDialogFilter.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::string Joined(const DataFileLines& lines) {
    std::string text;
    for (const Bytes& line : lines)
        text += line + "\r\n";
    return text;
}

DataFileLines LinesFromMemory(std::string_view bytes) {
    TextFileReader reader = TextFileReader::FromBytes(bytes, kDataFileLineCount);
    DataFileLines lines;
    for (int k = 1; k <= kDataFileLineCount; ++k)
        lines[k] = reader.ReadLine();
    Require(reader.Eof() && reader.ReadLine().empty(), "lines after the end read empty");
    return lines;
}

void LineRules(std::string_view input) {
    const DataFileLines lines = LinesFromMemory(input);
    std::size_t total = 0;
    for (const Bytes& line : lines) {
        Require(line.find('\r') == Bytes::npos, "no CR inside a line");
        Require(line.find('\x1A') == Bytes::npos, "no Ctrl-Z inside a line");
        total += line.size();
    }
    Require(total <= input.size(), "lines are made of the input's bytes");
    // Lines written back with CR LF read as the same lines.
    Require(LinesFromMemory(Joined(lines)) == lines, "write then read gives the same lines");
}

void Ver2Import(std::string_view input) {
    const DataFileLines lines = LinesFromMemory(input);
    WordGrid grid;
    for (int row = 1; row <= kWordRows; ++row) {
        grid.Words[row] = "old word";
        grid.Hints[row] = "old hint";
    }
    const int n = Ver2WordCount(lines);
    Require(n >= 0 && n <= kWordRows, "N fits the grid");
    StoreVer2Words(lines, n, grid);
    for (int row = 1; row <= kWordRows; ++row) {
        if (row > n) {
            Require(grid.Words[row] == "old word" && grid.Hints[row] == "old hint",
                    "rows after N untouched");
            continue;
        }
        const Bytes& word = lines[row];
        Require(grid.Words[row].find('\0') == Bytes::npos, "NUL ends a text");
        Require(word.size() < 3 ? grid.Words[row].empty()
                                : word.compare(1, grid.Words[row].size(), grid.Words[row]) == 0,
                "a word is its line without the delimiters");
    }
}

void Codec(std::string_view input) {
    const std::u16string text = cp932::decode(input);
    const bool decodable = cp932::isDecodable(input);
    Require(decodable == (text.find(u'\uFFFD') == std::u16string::npos),
            "decodable exactly when nothing was replaced");
    Require(text.size() <= input.size(), "never more characters than bytes");
    if (decodable) {
        const auto again = cp932::encode(text);
        Require(again.has_value(), "decoded text encodes");
        Require(cp932::decode(*again) == text, "encode then decode gives the text");
    }
    // The input's bytes as UTF-16 units: whatever encodes must decode back to it.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < input.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(input[i]) |
                                              static_cast<unsigned char>(input[i + 1]) << 8));
    if (const auto bytes = cp932::encode(units))
        Require(cp932::decode(*bytes) == units, "decode(encode(text)) == text");
}

void Names(std::string_view input) {
    const Bytes name(input.substr(0, 300));
    const Bytes saved = ReplaceExtensionWithTmd(name);
    Require(saved.size() >= 4 && saved.compare(saved.size() - 4, 4, ".tmd") == 0,
            "the save name ends in .tmd");
    const auto start = input.empty() ? 0 : static_cast<signed char>(input[0]);
    const auto count = input.size() < 2 ? 0 : static_cast<signed char>(input[1]);
    const Bytes part = MidCopy(name, start, count);
    Require(part.empty() || part.size() == static_cast<std::size_t>(count), "MidCopy's length");
    (void)FileDialogFilterEntries(name);
}

// The same bytes through a real file: the file reader must agree with the one in memory.
FilePath InputFilePath() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz_readers." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return FilePath(folder / "input.tmd");
}

void ThroughAFile(std::string_view input) {
    static const FilePath path = InputFilePath();
    {
        std::ofstream file(path.Native(), std::ios::binary | std::ios::trunc);
        file.write(input.data(), static_cast<std::streamsize>(input.size()));
        Require(file.good(), "temporary file");
    }
    try {
        const DataFileLines lines = LinesFromMemory(input);
        Require(ReadDataFileLines(path) == lines, "file and memory agree");
        // The puzzle grid is exactly those lines: the words, then the hints.
        const WordGrid puzzle = ReadDataFile(path);
        for (int row = 1; row <= kWordRows; ++row)
            Require(puzzle.Words[row] == lines[row] && puzzle.Hints[row] == lines[kWordRows + row],
                    "grid and lines agree");
        WordGrid grid;
        const int n = ImportVer2File(path, grid);
        Require(n == Ver2WordCount(LinesFromMemory(input)), "the import's N");
    } catch (const PlatformError&) {
        Require(false, "a plain file reads without error");
    }
}

// For the tests of the fuzz run itself (tests/fuzz/run_limits_test.sh): FUZZ_TEST_FIRST_INPUT
// makes the first input wait ("wait:SECONDS", as an input does whose process gets no CPU on a
// busy machine) or never end ("spin", a real hang).
void FirstInputForTheRunTests() {
    static bool first = true;
    if (!first)
        return;
    first = false;
    const char* how = std::getenv("FUZZ_TEST_FIRST_INPUT");
    if (!how)
        return;
    const std::string_view what(how);
    if (what.starts_with("wait:")) {
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(how + 5)));
    } else if (what == "spin") {
        for (volatile unsigned long n = 0;; n = n + 1) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FirstInputForTheRunTests();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    LineRules(input);
    Ver2Import(input);
    Codec(input);
    Names(input);
    ThroughAFile(input);
    return 0;
}
