// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two word-list formats on disk.
//
// Puzzle data file (.tmd): 80 text lines, the words of rows 1..40 and then their hints, each
// the cell's bytes as they are, CR LF after every line; read and written.
// Version-2 word file (.tmw): the words and then their hints, one per line, each text between
// a leading and a trailing delimiter byte; read only.

#include "core/files/FilePath.h"
#include "core/files/TextFile.h"
#include "core/game/OneBased.h"
#include "core/text/Text.h"
#include "core/words/WordList.h"

#include <cstddef>

// Both formats are read as their first 80 lines; lines missing at the end read as empty.
constexpr int kDataFileLineCount = 2 * kWordRows;
using DataFileLines = OneBased<Bytes, kDataFileLineCount>;

// `count` bytes of `source` from the 1-based position `start`, or the empty string unless
// 1 <= start <= length, 1 <= count <= length and start + count - 1 <= length.
Bytes MidCopy(const Bytes& source, std::ptrdiff_t start, std::ptrdiff_t count);

// Opens `path` as a text file, reads its first 80 lines and closes it. Raises PlatformError
// (the error box's message) when the file cannot be opened or read; nothing has been used then.
// `progress`, when given, is told how far the read has come (see TextFileReader).
DataFileLines ReadDataFileLines(const FilePath& path, const ReadProgress& progress = {});

// ---- puzzle data file

// Open: the grid a puzzle data file holds (the file read whole before anything is used).
WordGrid ReadDataFile(const FilePath& path, const ReadProgress& progress = {});

// Save: the grid as exactly 80 CR LF lines. The file is replaced only once it is complete; a
// failed save raises PlatformError and leaves the earlier file as it was.
void WriteDataFile(const FilePath& path, const WordGrid& grid);

// ---- version-2 word file

// N: half the number of non-empty lines, rounded to the nearest integer, halves to even.
int Ver2WordCount(const DataFileLines& lines);

// For column 1 and then column 2, k = 1..wordCount: cell (column, k) becomes the line
// (column - 1) * wordCount + k without its first and last byte, up to a NUL byte if it holds
// one. Rows after wordCount are not touched.
void StoreVer2Words(const DataFileLines& lines, int wordCount, WordGrid& grid);
// The same, taking the lines' bytes instead of copying them.
void StoreVer2Words(DataFileLines&& lines, int wordCount, WordGrid& grid);

// Import: reads the file whole, then stores its N words and hints into rows 1..N of `grid`;
// returns N. When the file cannot be read, PlatformError is raised and `grid` is unchanged.
int ImportVer2File(const FilePath& path, WordGrid& grid, const ReadProgress& progress = {});

// ---- names and file dialogs

// The name an imported list is saved under: the name's extension replaced by "tmd", or ".tmd"
// added when it has none ("lesson.tmw" -> "lesson.tmd", "x.html" -> "x.tmd",
// "words" -> "words.tmd"). Only the last dot counts ("a.b.c" -> "a.b.tmd"), and a dot at the
// very start marks a hidden name, not an extension (".hidden" -> ".hidden.tmd").
Bytes ReplaceExtensionWithTmd(const Bytes& fileName);
// The same for a name as the system spells it.
FilePath ReplaceExtensionWithTmd(const FilePath& fileName);

// The file dialogs' filter texts: description|pattern pairs, each followed by "|" (the file
// dialogs read them with FileDialogFilterEntries, ui/files/FileDialogFilter.h).
const Bytes& DataFileFilter(); // "TangomasuData(*.tmd) |*.tmd|すべてのﾌｧｲﾙ(*.*)|*.*|"
const Bytes& Ver2FileFilter(); // "Tangomasu2Data(*.tmw) |*.tmw|すべてのﾌｧｲﾙ(*.*)|*.*|"
