#include "data/DataFiles.h"

#include "platform/Cp932.h"
#include "platform/QtText.h"
#include "platform/TextFile.h"

#include <QFileInfo>

#include <string_view>

Bytes MidCopy(const Bytes& source, std::ptrdiff_t start, std::ptrdiff_t count) {
    const auto length = static_cast<std::ptrdiff_t>(source.size());
    if (start < 1 || start > length || count < 1 || count > length || start + count - 1 > length)
        return {};
    return source.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

DataFileLines ReadDataFileLines(const QString& path) {
    TextFileReader file(path, DataFileLineCount);
    DataFileLines lines;
    for (int k = 1; k <= DataFileLineCount; ++k)
        lines[k] = file.ReadLine();
    return lines;
}

// ---- puzzle data file

WordGrid GridFromDataFileLines(const DataFileLines& lines) {
    WordGrid grid;
    int line = 1;
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int row = 1; row <= WordRows; ++row)
            grid.Cell(column, row) = lines[line++];
    }
    return grid;
}

DataFileLines DataFileLinesOfGrid(const WordGrid& grid) {
    DataFileLines lines;
    int line = 1;
    for (int column = WordColumnWord; column <= WordColumnHint; ++column) {
        for (int row = 1; row <= WordRows; ++row)
            lines[line++] = grid.Cell(column, row);
    }
    return lines;
}

WordGrid ReadDataFile(const QString& path) {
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

void WriteDataFile(const QString& path, const WordGrid& grid) {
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

int ImportVer2File(const QString& path, WordGrid& grid) {
    const DataFileLines lines = ReadDataFileLines(path);
    const int wordCount = Ver2WordCount(lines);
    StoreVer2Words(lines, wordCount, grid);
    return wordCount;
}

// ---- names and file dialogs

Bytes FileNameOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (std::optional<Bytes> bytes = fromQString(name))
        return *std::move(bytes);
    // A name the code page cannot spell whole: each such character as "?", as the system's
    // code-page file functions give it, the rest as it is.
    Bytes bytes;
    for (const char32_t codePoint : name.toUcs4())
        bytes += cp932::encodeChar(codePoint).value_or("?");
    return bytes;
}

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

std::vector<FileDialogFilterEntry> FileDialogFilterEntries(const Bytes& filter) {
    std::vector<FileDialogFilterEntry> entries;
    // '|' (0x7C) is a possible second byte of a double-byte character: walk by characters.
    std::vector<std::string_view> fields;
    std::size_t fieldStart = 0;
    for (std::size_t i = 0; i < filter.size(); i += cp932::charLength(filter, i)) {
        if (filter[i] == '|') {
            fields.emplace_back(filter.data() + fieldStart, i - fieldStart);
            fieldStart = i + 1;
        }
    }
    if (fieldStart < filter.size())
        fields.emplace_back(filter.data() + fieldStart, filter.size() - fieldStart);
    for (std::size_t f = 0; f + 1 < fields.size(); f += 2) {
        FileDialogFilterEntry entry;
        entry.Description = toQString(Bytes(fields[f]));
        for (const QString& pattern :
             toQString(Bytes(fields[f + 1])).split(u';', Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            // On Windows "*.*" lists every file; Qt matches it only against names with a dot.
            entry.Patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
        }
        entry.NameFilter =
            entry.Description + QStringLiteral(" (") + entry.Patterns.join(u' ') + u')';
        entries.push_back(std::move(entry));
    }
    return entries;
}

QStringList FileDialogNameFilters(const Bytes& filter) {
    QStringList nameFilters;
    for (const FileDialogFilterEntry& entry : FileDialogFilterEntries(filter))
        nameFilters << entry.NameFilter;
    return nameFilters;
}
