// SPDX-License-Identifier: GPL-3.0-or-later
// The word files' tables: files as bytes, and what the open and the version-2 import make of
// them. The core's tests hold the readers to every row and the data dialog's tests hold its open
// and import commands to the same rows, so that a rule changes in one table; plain C++ (no Qt,
// no test framework), like Cp932Cases.h.

#pragma once

#include "core/text/Text.h"
#include "core/words/WordList.h"
#include "tests/support/GridFixtures.h"

#include <cstddef>
#include <string>
#include <vector>

namespace datafilecases {

using Lines = std::vector<std::string>;

// A file and the lines the line rules read from it; every later line reads empty.
struct LinesCase {
    std::string name;
    std::string content;
    Lines lines;
};

// The grid an open makes of a file's lines: lines 1..40 are the words of rows 1..40 and lines
// 41..80 their hints; a missing line is an empty cell.
inline WordGrid OpenedGrid(const Lines& lines) {
    WordGrid grid;
    for (int row = 1; row <= kWordRows; ++row) {
        if (std::size_t(row) <= lines.size())
            grid.Words[row] = lines[std::size_t(row - 1)];
        if (std::size_t(row + kWordRows) <= lines.size())
            grid.Hints[row] = lines[std::size_t(row + kWordRows - 1)];
    }
    return grid;
}

// Each line of `lines` followed by CR LF.
inline std::string CrLfLines(const Lines& lines) {
    std::string content;
    for (const std::string& line : lines)
        content += line + "\r\n";
    return content;
}

// `prefix` numbered from `from` to `to`: "w1", "w2", ...
inline Lines Numbered(const std::string& prefix, int from, int to) {
    Lines list;
    for (int k = from; k <= to; ++k)
        list.push_back(prefix + std::to_string(k));
    return list;
}

inline Lines Joined(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline std::vector<LinesCase> LineRuleCases() {
    const Lines many = Numbered("line", 1, 120);
    const Lines words = Numbered("fw", 1, kWordRows);
    return {
        {"CR LF", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
        {"bare LF is text", "one\ntwo\nthree\n", {"one\ntwo\nthree\n"}},
        {"CR alone", "one\rtwo\rthree", {"one", "two", "three"}},
        {"LF after CR LF starts the next line", "one\r\n\ntwo\r\n", {"one", "\ntwo"}},
        {"empty lines between", "one\r\n\r\n\rfour\r\n", {"one", "", "", "four"}},
        {"LF CR", "one\n\rtwo", {"one\n", "two"}},
        {"Ctrl-Z mid-line ends the file", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
        {"Ctrl-Z at a line start", "one\r\n\x1Atwo\r\n", {"one"}},
        {"Ctrl-Z ends the file", "one\r\n\x1Atwo\r\nthree\r\n", {"one"}},
        {"Ctrl-Z first", "\x1Aone\r\ntwo\r\n", {}},
        {"no last line end", "one\r\ntwo", {"one", "two"}},
        {"three lines, the last without an end",
         "a\nb\r\n" + "ｶﾀｶﾅ"_sj + "\rlast",
         {"a\nb", "ｶﾀｶﾅ"_sj, "last"}},
        {"empty file", "", {}},
        {"NUL is text", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"words without hint lines", CrLfLines(words), words},
        {"more than 80 lines", CrLfLines(many), many},
        {"fewer lines", CrLfLines(Lines(many.begin(), many.begin() + 10)),
         Lines(many.begin(), many.begin() + 10)},
    };
}

// A version-2 word file, the number N of words it holds, and the grid after it was imported
// into GridBeforeImport().
struct ImportCase {
    std::string name;
    std::string content;
    int words;
    WordGrid expected;
};

// The grid every import starts from: every cell different, so that a row past N that changed,
// or a shifted row, shows.
inline WordGrid GridBeforeImport() {
    return NumberedGrid("old");
}

inline Bytes Word(int k) {
    return "単語"_sj + std::to_string(k);
}
inline Bytes Hint(int k) {
    return "ﾋﾝﾄ"_sj + std::to_string(k);
}

inline std::vector<ImportCase> ImportCases() {
    // The lines as the file holds them: each text between two delimiters.
    const auto quoted = [](const Lines& texts) {
        Lines lines;
        for (const std::string& text : texts)
            lines.push_back("\"" + text + "\"");
        return CrLfLines(lines);
    };
    // GridBeforeImport() with its first rows' words and hints replaced.
    const auto imported = [](const Lines& words, const Lines& hints) {
        WordGrid grid = GridBeforeImport();
        for (std::size_t k = 0; k < words.size(); ++k)
            grid.Words[int(k) + 1] = words[k];
        for (std::size_t k = 0; k < hints.size(); ++k)
            grid.Hints[int(k) + 1] = hints[k];
        return grid;
    };
    const auto japanese = [](Bytes (*text)(int), int count) {
        Lines list;
        for (int k = 1; k <= count; ++k)
            list.push_back(text(k));
        return list;
    };
    const WordGrid unchanged = GridBeforeImport();
    return {
        {"30 words and hints", quoted(Joined(japanese(Word, 30), japanese(Hint, 30))), 30,
         imported(japanese(Word, 30), japanese(Hint, 30))},
        // Rows 26..40 of the 40-word list stay.
        {"25 words into a full grid", quoted(Joined(japanese(Word, 25), japanese(Hint, 25))), 25,
         imported(japanese(Word, 25), japanese(Hint, 25))},
        {"25 lines", quoted(Numbered("w", 1, 25)), 12,
         imported(Numbered("w", 1, 12), Numbered("w", 13, 24))},
        {"27 lines", quoted(Numbered("w", 1, 27)), 14,
         imported(Numbered("w", 1, 14), Joined(Numbered("w", 15, 27), {""}))},
        {"30 words, hint 7 missing",
         quoted(Joined(Numbered("w", 1, 30), Joined(Numbered("h", 1, 6), Numbered("h", 8, 30)))),
         30,
         imported(Numbered("w", 1, 30),
                  Joined(Joined(Numbered("h", 1, 6), Numbered("h", 8, 30)), {""}))},
        {"29 words, a hint missing", quoted(Joined(Numbered("w", 1, 29), Numbered("h", 1, 28))), 28,
         imported(Numbered("w", 1, 28), Joined({"w29"}, Numbered("h", 1, 27)))},
        // Empty texts: a two-byte line (the delimiters alone) and a one-byte line.
        {"empty texts", CrLfLines({"\"\"", "x", "\"h1\"", "\"h2\""}), 2,
         imported({"", ""}, {"h1", "h2"})},
        {"one line", "\"alone\"\r\n", 0, unchanged},
        {"empty file", "", 0, unchanged},
        {"only empty lines", "\r\n\r\n\r\n\"a\"\r\n\r\n", 0, unchanged},
        {"bare LF: one line", "\"w1\"\n\"h1\"\n", 0, unchanged},
    };
}

} // namespace datafilecases
