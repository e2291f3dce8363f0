// The word list check: duplicates go (the first occurrence keeps its hint), the rows with a
// word move up in their order, and everything below them is emptied. Words are equal only
// when their bytes are.

#include "data/WordList.h"

#include <QtTest>

#include <string>
#include <vector>

// Feeds hand-built grids to CheckWordList and CountWords and compares the resulting grid and count
// with the expected ones. GridOf builds the inputs, where rows may have gaps, and Packed builds
// the expected results, numbered from 1 without gaps. Each _data slot fills a table, and QtTest
// runs the slot of the same name once per table row. The grids travel through that table as
// QVariants, which is why WordGrid is registered as a metatype. CheckWordList works in place, so
// it changes the copy that QFETCH made and not the table.
Q_DECLARE_METATYPE(WordGrid)

namespace {

struct Row {
    // Counted from 1, as in the grid, and used directly as the index into Words and Hints, so it
    // must lie in 1..WordRows.
    int row;
    Bytes word;
    Bytes hint;
};

// Rows not listed stay as a default WordGrid has them; if a row number is listed twice, the later
// entry overwrites the earlier one.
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
        // Raised before the stores, so the first pair lands in row 1 and index 0 is not written.
        ++row;
        grid.Words[row] = word;
        grid.Hints[row] = hint;
    }
    return grid;
}

Bytes W(int k) {
    return "word" + std::to_string(k);
}
Bytes H(int k) {
    return "hint" + std::to_string(k);
}

// Text for the failure message, such as "1:[apple|red] 2:[pear|green]". A row with only a hint is
// listed too, so a hint left behind shows up. Latin-1 turns each byte into one character, so CP932
// words look garbled but differing bytes still look different.
QString Describe(const WordGrid& grid) {
    QStringList rows;
    for (int row = 1; row <= WordRows; ++row)
        if (!grid.Words[row].empty() || !grid.Hints[row].empty())
            rows << QStringLiteral("%1:[%2|%3]")
                        .arg(row)
                        .arg(QString::fromLatin1(grid.Words[row].c_str()))
                        .arg(QString::fromLatin1(grid.Hints[row].c_str()));
    return rows.join(QLatin1Char(' '));
}

} // namespace

class TestWordList : public QObject {
    Q_OBJECT
private slots:
    void checkWordList_data();
    void checkWordList();
    void countWords_data();
    void countWords();
};

void TestWordList::checkWordList_data() {
    QTest::addColumn<WordGrid>("grid");
    QTest::addColumn<WordGrid>("expected");
    QTest::addColumn<int>("count");

    QTest::newRow("a later duplicate goes with its hint, the first keeps its own")
        << GridOf({{1, "apple", "red"}, {2, "pear", "green"}, {3, "apple", "round"}})
        << Packed({{"apple", "red"}, {"pear", "green"}}) << 2;

    QTest::newRow("rows with gaps move up in their order")
        << GridOf({{3, W(3), H(3)}, {7, W(7), H(7)}, {20, W(20), ""}, {40, W(40), H(40)}})
        << Packed({{W(3), H(3)}, {W(7), H(7)}, {W(20), ""}, {W(40), H(40)}}) << 4;

    // The lonely hint in row 2 takes up no place: "w" moves from row 5 to row 1. The hint in row
    // 40 checks that the last row is emptied as well.
    QTest::newRow("a hint without a word is discarded")
        << GridOf({{2, "", "lonely"}, {5, "w", "h"}, {40, "", "last"}}) << Packed({{"w", "h"}})
        << 1;

    // The copies of "x" in rows 5 and 9 are not neighbours of the first, so comparing only
    // adjacent rows would miss them; "y" ends in row 2.
    QTest::newRow("three rows with the same word become one")
        << GridOf({{1, "x", "h1"}, {5, "x", "h5"}, {6, "y", "h6"}, {9, "x", "h9"}})
        << Packed({{"x", "h1"}, {"y", "h6"}}) << 2;

    QTest::newRow("interleaved duplicates")
        << GridOf({{1, "a", "1"}, {2, "b", "2"}, {3, "a", "3"}, {4, "b", "4"}, {5, "c", "5"}})
        << Packed({{"a", "1"}, {"b", "2"}, {"c", "5"}}) << 3;

    QTest::newRow("a duplicate in the last two rows")
        << GridOf({{39, "z", "first"}, {40, "z", "second"}}) << Packed({{"z", "first"}}) << 1;

    {
        std::vector<Row> rows;
        std::vector<std::pair<Bytes, Bytes>> kept;
        for (int k = 1; k <= 24; ++k) {
            rows.push_back({k, W(k), H(k)});
            kept.emplace_back(W(k), H(k));
        }
        // Repeats the word of row 10 with another hint; dropping row 25 must leave rows 1..24
        // untouched.
        rows.push_back({25, W(10), "again"});
        QTest::newRow("24 words and a duplicate leave 24") << GridOf(rows) << Packed(kept) << 24;
    }
    {
        std::vector<std::pair<Bytes, Bytes>> clean;
        // Every third row (3, 6, ... 30) has no hint, so a word without one must keep its row.
        for (int k = 1; k <= 30; ++k)
            clean.emplace_back(W(k), k % 3 ? H(k) : Bytes());
        QTest::newRow("a clean list stays as it is") << Packed(clean) << Packed(clean) << 30;
    }
    {
        std::vector<std::pair<Bytes, Bytes>> full;
        for (int k = 1; k <= 40; ++k)
            full.emplace_back(W(k), H(k));
        QTest::newRow("a full list of distinct words stays") << Packed(full) << Packed(full) << 40;
    }
    {
        std::vector<Row> same;
        for (int k = 1; k <= 40; ++k)
            same.push_back({k, "same", H(k)});
        QTest::newRow("forty equal words become one")
            << GridOf(same) << Packed({{"same", H(1)}}) << 1;
    }

    const std::vector<Bytes> lookalikes = {"ABC"_sj,   "ＡＢＣ"_sj, "ABC "_sj,   " ABC"_sj,
                                           "abc"_sj,   "ｱｲｳ"_sj,    "アイウ"_sj, "あいう"_sj,
                                           "単 語"_sj, "単　語"_sj, "単語"_sj};
    {
        std::vector<Row> rows;
        std::vector<std::pair<Bytes, Bytes>> kept;
        for (std::size_t i = 0; i < lookalikes.size(); ++i) {
            // Placed on odd rows, 1 for the first entry up to 21 for the eleventh, so the same
            // case also closes a gap after every word.
            rows.push_back({static_cast<int>(2 * i + 1), lookalikes[i], H(static_cast<int>(i))});
            kept.emplace_back(lookalikes[i], H(static_cast<int>(i)));
        }
        QTest::newRow("width, case and spaces make words distinct")
            << GridOf(rows) << Packed(kept) << static_cast<int>(lookalikes.size());
    }

    QTest::newRow("Japanese duplicates compare by their bytes")
        << GridOf({{1, "りんご"_sj, "赤い"_sj}, {2, "みかん"_sj, ""}, {4, "りんご"_sj, "丸い"_sj}})
        << Packed({{"りんご"_sj, "赤い"_sj}, {"みかん"_sj, ""}}) << 2;

    QTest::newRow("an empty grid stays empty") << WordGrid() << WordGrid() << 0;
}

void TestWordList::checkWordList() {
    QFETCH(WordGrid, grid);
    QFETCH(WordGrid, expected);
    QFETCH(int, count);

    ::CheckWordList(grid);
    // Compared before the count, so a failure prints both grids and not just two numbers.
    QVERIFY2(
        grid == expected,
        qPrintable(QStringLiteral("got %1\nwanted %2").arg(Describe(grid), Describe(expected))));
    QCOMPARE(CountWords(grid), count);

    // A checked list is already clean: checking it again changes nothing.
    WordGrid again = grid;
    ::CheckWordList(again);
    QVERIFY(again == grid);
}

void TestWordList::countWords_data() {
    QTest::addColumn<WordGrid>("grid");
    QTest::addColumn<int>("count");

    QTest::newRow("empty") << WordGrid() << 0;
    QTest::newRow("hints do not count") << GridOf({{1, "", "h"}, {2, "w", ""}}) << 1;
    QTest::newRow("gaps and the last row count") << GridOf({{3, "a", ""}, {40, "b", ""}}) << 2;
    // CountWords only looks for non-empty words and does not compare them, so the same grid gives
    // 2 here but 1 after CheckWordList.
    QTest::newRow("duplicates count until the check removes them")
        << GridOf({{1, "a", ""}, {2, "a", ""}}) << 2;
    // Words are not trimmed: only an empty string counts as no word.
    QTest::newRow("a single space is a word") << GridOf({{7, " ", ""}}) << 1;
}

void TestWordList::countWords() {
    QFETCH(WordGrid, grid);
    QFETCH(int, count);
    QCOMPARE(CountWords(grid), count);
}

QTEST_GUILESS_MAIN(TestWordList)
#include "tst_wordlist.moc"
