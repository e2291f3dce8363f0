// SPDX-License-Identifier: GPL-3.0-or-later
// The word list check: duplicates go (the first occurrence keeps its hint), the rows with a
// word move up in their order, and everything below them is emptied. Words are equal only
// when their bytes are.

#include "core/words/WordList.h"
#include "tests/support/CoreFixtures.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// One filled row of a sparse test grid. The row number is used directly as the index into the
// grid, and the cases here use 1 to 40.
struct Row {
    int row;
    Bytes word;
    Bytes hint;
};

// Puts each entry at its own row number, so gaps stay as a new WordGrid has them. If a row number
// is given twice, the later entry overwrites the earlier one.
WordGrid GridOf(const std::vector<Row>& rows) {
    WordGrid grid;
    for (const Row& r : rows) {
        grid.Words[r.row] = r.word;
        grid.Hints[r.row] = r.hint;
    }
    return grid;
}

// Rows 1, 2, ... in order: the shape every checked list must have.
WordGrid Packed(const std::vector<std::pair<Bytes, Bytes>>& rows) {
    WordGrid grid;
    int row = 0;
    for (const auto& [word, hint] : rows) {
        // Counting up before the write puts the first pair in row 1 and leaves index 0 untouched.
        ++row;
        grid.Words[row] = word;
        grid.Hints[row] = hint;
    }
    return grid;
}

// Different numbers give different words (7 gives "word7"), so a list built from this has
// duplicates only where a case repeats a number.
Bytes W(int k) {
    return "word" + std::to_string(k);
}
// Carries the same number as its word, so a failed comparison shows which row's hint survived.
Bytes H(int k) {
    return "hint" + std::to_string(k);
}

// One run of the check: the input grid, the whole grid it must become, and the number of words
// left in it.
struct CheckCase {
    std::string name;
    WordGrid grid;
    WordGrid expected;
    int count;
};

std::vector<CheckCase> CheckCases() {
    std::vector<CheckCase> cases;
    cases.push_back({"a later duplicate goes with its hint, the first keeps its own",
                     GridOf({{1, "apple", "red"}, {2, "pear", "green"}, {3, "apple", "round"}}),
                     Packed({{"apple", "red"}, {"pear", "green"}}), 2});
    // Rows 3, 7, 20 and 40 must land in 1 to 4. Row 20 has a word but no hint and must still be
    // kept.
    cases.push_back(
        {"rows with gaps move up in their order",
         GridOf({{3, W(3), H(3)}, {7, W(7), H(7)}, {20, W(20), ""}, {40, W(40), H(40)}}),
         Packed({{W(3), H(3)}, {W(7), H(7)}, {W(20), ""}, {W(40), H(40)}}), 4});
    // The hints in rows 2 and 40 have no word, so only row 5 survives and moves to row 1.
    cases.push_back({"a hint without a word is discarded",
                     GridOf({{2, "", "lonely"}, {5, "w", "h"}, {40, "", "last"}}),
                     Packed({{"w", "h"}}), 1});
    cases.push_back({"three rows with the same word become one",
                     GridOf({{1, "x", "h1"}, {5, "x", "h5"}, {6, "y", "h6"}, {9, "x", "h9"}}),
                     Packed({{"x", "h1"}, {"y", "h6"}}), 2});
    cases.push_back(
        {"interleaved duplicates",
         GridOf({{1, "a", "1"}, {2, "b", "2"}, {3, "a", "3"}, {4, "b", "4"}, {5, "c", "5"}}),
         Packed({{"a", "1"}, {"b", "2"}, {"c", "5"}}), 3});
    // The duplicate sits in row 40, so a scan that stopped one row early would leave it in place.
    cases.push_back({"a duplicate in the last two rows",
                     GridOf({{39, "z", "first"}, {40, "z", "second"}}), Packed({{"z", "first"}}),
                     1});
    {
        std::vector<Row> rows;
        std::vector<std::pair<Bytes, Bytes>> kept;
        for (int k = 1; k <= 24; ++k) {
            rows.push_back({k, W(k), H(k)});
            kept.emplace_back(W(k), H(k));
        }
        // Row 25 repeats the word of row 10 with another hint. It is not added to the kept pairs,
        // so the result must still hold "hint10" and nothing in row 25.
        rows.push_back({25, W(10), "again"});
        cases.push_back({"24 words and a duplicate leave 24", GridOf(rows), Packed(kept), 24});
    }
    {
        std::vector<std::pair<Bytes, Bytes>> clean;
        // Each third word (3, 6, ... 30) has an empty hint, which must not cost the row its place.
        for (int k = 1; k <= 30; ++k)
            clean.emplace_back(W(k), k % 3 ? H(k) : Bytes());
        cases.push_back({"a clean list stays as it is", Packed(clean), Packed(clean), 30});
    }
    {
        std::vector<std::pair<Bytes, Bytes>> full;
        for (int k = 1; k <= 40; ++k)
            full.emplace_back(W(k), H(k));
        cases.push_back({"a full list of distinct words stays", Packed(full), Packed(full), 40});
    }
    {
        std::vector<Row> same;
        for (int k = 1; k <= 40; ++k)
            same.push_back({k, "same", H(k)});
        // Only the first hint may remain, and rows 2 to 40 must come out empty.
        cases.push_back(
            {"forty equal words become one", GridOf(same), Packed({{"same", H(1)}}), 1});
    }
    // Eleven spellings that a comparison folding width, case, kana or spaces would merge. All of
    // them must survive.
    const std::vector<Bytes> lookalikes = {"ABC"_sj,   "ＡＢＣ"_sj, "ABC "_sj,   " ABC"_sj,
                                           "abc"_sj,   "ｱｲｳ"_sj,    "アイウ"_sj, "あいう"_sj,
                                           "単 語"_sj, "単　語"_sj, "単語"_sj};
    {
        std::vector<Row> rows;
        std::vector<std::pair<Bytes, Bytes>> kept;
        for (std::size_t i = 0; i < lookalikes.size(); ++i) {
            // Uses the odd rows 1, 3, ... 21, so this case also has to close a gap after each
            // word.
            rows.push_back({static_cast<int>(2 * i + 1), lookalikes[i], H(static_cast<int>(i))});
            kept.emplace_back(lookalikes[i], H(static_cast<int>(i)));
        }
        cases.push_back({"width, case and spaces make words distinct", GridOf(rows), Packed(kept),
                         static_cast<int>(lookalikes.size())});
    }
    cases.push_back(
        {"Japanese duplicates compare by their bytes",
         GridOf({{1, "りんご"_sj, "赤い"_sj}, {2, "みかん"_sj, ""}, {4, "りんご"_sj, "丸い"_sj}}),
         Packed({{"りんご"_sj, "赤い"_sj}, {"みかん"_sj, ""}}), 2});
    cases.push_back({"an empty grid stays empty", WordGrid(), WordGrid(), 0});
    return cases;
}

class CheckWordListTable : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckWordListTable, RemovesDuplicatesAndPacks) {
    // The check changes its grid in place and the parameter is const, so it works on a copy.
    WordGrid grid = GetParam().grid;
    RemoveDuplicatesAndPack(grid);
    // Compares the whole grid, so a word or hint left behind below the packed rows fails too.
    EXPECT_EQ(grid, GetParam().expected);
    EXPECT_EQ(CountWords(grid), GetParam().count);

    // A checked list is already clean: checking it again changes nothing.
    WordGrid again = grid;
    RemoveDuplicatesAndPack(again);
    EXPECT_EQ(again, grid);
}

INSTANTIATE_TEST_SUITE_P(WordList, CheckWordListTable, testing::ValuesIn(CheckCases()), CaseName());

// The grid is counted as given, without the check run first, so gaps and duplicates are still in
// it.
struct CountCase {
    std::string name;
    WordGrid grid;
    int count;
};

class CountWordsTable : public testing::TestWithParam<CountCase> {};

TEST_P(CountWordsTable, CountsTheRowsWithAWord) {
    EXPECT_EQ(CountWords(GetParam().grid), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    WordList, CountWordsTable,
    testing::Values(CountCase{"empty", WordGrid(), 0},
                    CountCase{"hints do not count", GridOf({{1, "", "h"}, {2, "w", ""}}), 1},
                    CountCase{"gaps and the last row count", GridOf({{3, "a", ""}, {40, "b", ""}}),
                              2},
                    CountCase{"duplicates count until the check removes them",
                              GridOf({{1, "a", ""}, {2, "a", ""}}), 2},
                    CountCase{"a single space is a word", GridOf({{7, " ", ""}}), 1}),
    CaseName());

} // namespace
