#include "data/DataFiles.h"

#include "platform/TextFile.h"

Bytes MidCopy(const Bytes& source, std::ptrdiff_t start, std::ptrdiff_t count) {
    const auto length = static_cast<std::ptrdiff_t>(source.size());
    if (start < 1 || start > length || count < 1 || count > length || start + count - 1 > length)
        return {};
    return source.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

DataFileLines ReadDataFileLines(const FilePath& path) {
    TextFileReader file(path, DataFileLineCount);
    DataFileLines lines;
    for (int k = 1; k <= DataFileLineCount; ++k)
        lines[k] = file.ReadLine();
    return lines;
}

// ---- puzzle data file

WordGrid ReadDataFile(const FilePath& path) {
    // A huge line is moved, not copied, from the file into the grid.
    DataFileLines lines = ReadDataFileLines(path);
    WordGrid grid;
    int line = 1;
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int row = 1; row <= WordRows; ++row)
            grid.Cell(column, row) = std::move(lines[line++]);
    }
    return grid;
}

void WriteDataFile(const FilePath& path, const WordGrid& grid) {
    TextFileWriter file(path);
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int row = 1; row <= WordRows; ++row)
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
// NUL byte, as the earlier version's texts did.
Bytes Ver2Text(const Bytes& line) {
    Bytes text = MidCopy(line, 2, static_cast<std::ptrdiff_t>(line.size()) - 2);
    if (const std::size_t nul = text.find('\0'); nul != Bytes::npos)
        text.resize(nul);
    return text;
}
} // namespace

void StoreVer2Words(const DataFileLines& lines, int wordCount, WordGrid& grid) {
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int k = 1; k <= wordCount; ++k)
            grid.Cell(column, k) = Ver2Text(lines[(column - 1) * wordCount + k]);
    }
}

int ImportVer2File(const FilePath& path, WordGrid& grid) {
    const DataFileLines lines = ReadDataFileLines(path);
    const int wordCount = Ver2WordCount(lines);
    StoreVer2Words(lines, wordCount, grid);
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

const Bytes& DataFileFilter() {
    static const Bytes filter = "TangomasuData(*.tmd) |*.tmd|すべてのﾌｧｲﾙ(*.*)|*.*|"_sj;
    return filter;
}

const Bytes& Ver2FileFilter() {
    static const Bytes filter = "Tangomasu2Data(*.tmw) |*.tmw|すべてのﾌｧｲﾙ(*.*)|*.*|"_sj;
    return filter;
}
