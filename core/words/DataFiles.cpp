// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/words/DataFiles.h"

#include "core/files/TextFile.h"

namespace {
bool MidCopyFits(std::size_t sourceLength, std::ptrdiff_t start, std::ptrdiff_t count) {
    const auto length = static_cast<std::ptrdiff_t>(sourceLength);
    return start >= 1 && start <= length && count >= 1 && count <= length &&
           start + count - 1 <= length;
}
} // namespace

Bytes MidCopy(const Bytes& source, std::ptrdiff_t start, std::ptrdiff_t count) {
    if (!MidCopyFits(source.size(), start, count))
        return {};
    return source.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

DataFileLines ReadDataFileLines(const FilePath& path, const ReadProgress& progress) {
    TextFileReader file(path, kDataFileLineCount, progress);
    DataFileLines lines;
    for (int k = 1; k <= kDataFileLineCount; ++k)
        lines[k] = file.ReadLine();
    return lines;
}

// ---- puzzle data file

WordGrid ReadDataFile(const FilePath& path, const ReadProgress& progress) {
    // A huge line is moved, not copied, from the file into the grid.
    DataFileLines lines = ReadDataFileLines(path, progress);
    WordGrid grid;
    int line = 1;
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int row = 1; row <= kWordRows; ++row)
            grid.Cell(column, row) = std::move(lines[line++]);
    }
    return grid;
}

void WriteDataFile(const FilePath& path, const WordGrid& grid) {
    TextFileWriter file(path);
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int row = 1; row <= kWordRows; ++row)
            file.WriteLine(grid.Cell(column, row));
    }
    file.Close();
}

// ---- version-2 word file

int Ver2WordCount(const DataFileLines& lines) {
    int nonEmpty = 0;
    for (const Bytes& line : lines) {
        if (!line.empty())
            ++nonEmpty;
    }
    // Half of an odd count lies between two integers: take the even one (25 -> 12, 27 -> 14).
    const int half = nonEmpty / 2;
    if (nonEmpty % 2 == 1 && half % 2 == 1)
        return half + 1;
    return half;
}

namespace {
// The delimited text of a version-2 line: without its first and last byte, and ending at a
// NUL byte, as the earlier version's texts did. Cut in place, so that a huge line is not
// copied.
Bytes Ver2Text(Bytes line) {
    if (MidCopyFits(line.size(), 2, static_cast<std::ptrdiff_t>(line.size()) - 2)) {
        line.pop_back();
        line.erase(0, 1);
    } else {
        line.clear();
    }
    if (const std::size_t nul = line.find('\0'); nul != Bytes::npos)
        line.resize(nul);
    return line;
}
} // namespace

void StoreVer2Words(const DataFileLines& lines, int wordCount, WordGrid& grid) {
    DataFileLines copy = lines;
    StoreVer2Words(std::move(copy), wordCount, grid);
}

void StoreVer2Words(DataFileLines&& lines, int wordCount, WordGrid& grid) {
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int k = 1; k <= wordCount; ++k)
            grid.Cell(column, k) = Ver2Text(std::move(lines[(column - 1) * wordCount + k]));
    }
}

int ImportVer2File(const FilePath& path, WordGrid& grid, const ReadProgress& progress) {
    DataFileLines lines = ReadDataFileLines(path, progress);
    const int wordCount = Ver2WordCount(lines);
    StoreVer2Words(std::move(lines), wordCount, grid);
    return wordCount;
}

// ---- names and file dialogs

Bytes ReplaceExtensionWithTmd(const Bytes& fileName) {
    // '.' (0x2E) is never the second byte of a double-byte character, so a byte search is safe.
    const std::size_t dot = fileName.rfind('.');
    if (dot == Bytes::npos || dot == 0)
        return fileName + ".tmd";
    return fileName.substr(0, dot + 1) + "tmd";
}

FilePath ReplaceExtensionWithTmd(const FilePath& fileName) {
    using Native = std::filesystem::path::string_type;
    const Native& name = fileName.Native().native();
    const std::size_t dot = name.rfind('.');
    const Native tmd{'t', 'm', 'd'};
    if (dot == Native::npos || dot == 0)
        return FilePath(name + Native{'.'} + tmd);
    return FilePath(name.substr(0, dot + 1) + tmd);
}

const Bytes& DataFileFilter() {
    static const Bytes filter = "TangomasuData(*.tmd) |*.tmd|すべてのﾌｧｲﾙ(*.*)|*.*|"_sj;
    return filter;
}

const Bytes& Ver2FileFilter() {
    static const Bytes filter = "Tangomasu2Data(*.tmw) |*.tmw|すべてのﾌｧｲﾙ(*.*)|*.*|"_sj;
    return filter;
}
