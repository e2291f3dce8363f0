// The rules of play without a window: the distinct draw, a new board, judging an answer, the
// twelve line sums with reach and bingo, the attempt counter and the hint walk.

#include "game/GameRules.h"
#include "platform/Text.h"
#include "tests/ByteFixtures.h"

#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Hands out a fixed sequence of draws (0-based, as Random returns them) and counts reseeds.
class ScriptedGenerator : public RandomGenerator {
public:
    // The script is taken by value and moved in, so a test can pass the same deque to two
    // generators and each consumes its own copy.
    explicit ScriptedGenerator(std::deque<int> draws) : draws_(std::move(draws)) {}
    int Random(int range) override {
        // One draw more than scripted throws instead of returning a made-up value, so code that
        // draws too often cannot pass unnoticed.
        if (draws_.empty())
            throw std::runtime_error("the script ran out of draws");
        const int value = draws_.front();
        draws_.pop_front();
        // The script keeps to the generator's contract, 0 <= value < range: for a range of 5 it
        // may hold 0 to 4, never 5.
        if (value < 0 || value >= range)
            throw std::runtime_error("a scripted draw lies outside the range asked for");
        return value;
    }
    // Zero here after a run shows the code took the whole script; together with the throw on an
    // empty script, that pins the exact number of draws.
    std::size_t left() const { return draws_.size(); }

private:
    std::deque<int> draws_;
};

// The real generator, counting every reseed.
class CountingGenerator : public RandomGenerator {
public:
    // Both ways of restarting the sequence are counted before being passed on to the real
    // generator. Tests compare the count only with zero, so it would not matter if one base call
    // led to the other and counted twice.
    void Randomize() override {
        ++reseeds;
        RandomGenerator::Randomize();
    }
    void Seed(std::uint32_t seed) override {
        ++reseeds;
        RandomGenerator::Seed(seed);
    }
    int reseeds = 0;
};

// A word table of `count` rows: words "w1".., hints "h1".. (no hint where `hinted` is false).
WordGrid Table(int count, bool hinted = true) {
    // Rows are numbered from 1, and rows past `count` stay as a new WordGrid leaves them. Since
    // the words are distinct, a word found on a board identifies the row it came from.
    WordGrid table;
    for (int row = 1; row <= count; ++row) {
        table.Words[row] = "w" + std::to_string(row);
        if (hinted)
            table.Hints[row] = "h" + std::to_string(row);
    }
    return table;
}

// A board laid out by hand: cell k holds "c<k>" with hint "hint<k>", the free centre as a new
// game leaves it.
GameRules Board() {
    // LineSums is not filled in here although the centre is already marked, so the tests compare
    // the sums with the marks only after a hit. AttemptCount also keeps its initial value.
    GameRules rules;
    rules.GameState = Playing;
    for (int k = 1; k <= CellCount; ++k) {
        rules.CellWords[k] = "c" + std::to_string(k);
        rules.CellHints[k] = "hint" + std::to_string(k);
        rules.CellMarks[k] = 0;
    }
    // These three lines must follow the loop, which gave cell 13 an ordinary word, a hint and a
    // zero mark like the other cells.
    rules.CellWords[FreeCell] = "Tango Masu";
    rules.CellHints[FreeCell].clear();
    rules.CellMarks[FreeCell] = 1;
    return rules;
}

// The twelve lines, written out cell by cell.
const std::vector<std::vector<int>> Lines = {
    {1, 2, 3, 4, 5},      {6, 7, 8, 9, 10},    {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20},
    {21, 22, 23, 24, 25}, {1, 6, 11, 16, 21},  {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},
    {4, 9, 14, 19, 24},   {5, 10, 15, 20, 25}, {1, 7, 13, 19, 25},   {5, 9, 13, 17, 21},
};

// Adds up the marks independently of the rules, in the same line order as LineSums: rows 1 to 5,
// columns 1 to 5, then the two diagonals. With cell 1 and the centre revealed the result is
// 1,0,1,0,0, 1,0,1,0,0, 2,1, because both cells lie on the diagonal 1-25.
std::vector<int> ExpectedSums(const GameRules& rules) {
    std::vector<int> sums;
    for (const auto& line : Lines) {
        int sum = 0;
        for (int k : line)
            sum += rules.CellMarks[k];
        sums.push_back(sum);
    }
    return sums;
}

// Copying into a vector of int gives both sides the same type, so they compare with == whatever
// element type LineSums uses.
std::vector<int> ActualSums(const GameRules& rules) {
    return std::vector<int>(rules.LineSums.begin(), rules.LineSums.end());
}

// A bare braced list cannot be streamed into a test row, and the streamed type has to match the
// column's type exactly; this gives even an empty list the type QList<int>.
QList<int> Cells(std::initializer_list<int> cells) {
    return QList<int>(cells);
}

} // namespace

// Needed so that a Judgement::Kind can be a test column. The macro specialises a Qt template and
// therefore has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Judgement::Kind)

class TestGameRules : public QObject {
    Q_OBJECT

private slots:
    // --- The distinct draw ---

    void distinctDrawFillsDistinctNumbers_data() {
        // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
        // each row. Here m is how many positions are drawn and n the highest number allowed.
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("n");
        QTest::addColumn<uint>("seed");
        for (uint seed : {1u, 2u, 977u, 86399999u}) {
            // The tightest case: 25 distinct numbers out of 25 must be a full permutation, so the
            // last position has a single number left that does not clash.
            QTest::addRow("25 of 25, seed %u", seed) << 25 << 25 << seed;
            QTest::addRow("25 of 40, seed %u", seed) << 25 << 40 << seed;
            // One number stays out and position 25 stays unused, the same shape as the draw behind
            // the hint walk.
            QTest::addRow("24 of 25, seed %u", seed) << 24 << 25 << seed;
        }
    }
    void distinctDrawFillsDistinctNumbers() {
        QFETCH(int, m);
        QFETCH(int, n);
        QFETCH(uint, seed);
        RandomGenerator random;
        random.Seed(seed);
        // The later check for 0 counts on a new OneBased starting out zeroed.
        OneBased<int, CellCount> positions;
        DistinctDraw(positions, m, n, random);
        // A set drops duplicates, so it reaches size m only if the m numbers are all different.
        std::set<int> seen;
        for (int p = 1; p <= m; ++p) {
            QVERIFY2(positions[p] >= 1 && positions[p] <= n, qPrintable(QString::number(p)));
            seen.insert(positions[p]);
        }
        QCOMPARE(int(seen.size()), m);
        for (int p = m + 1; p <= CellCount; ++p)
            QCOMPARE(positions[p], 0); // positions past m are not touched

        // The same seed replays the same draw.
        RandomGenerator again;
        again.Seed(seed);
        OneBased<int, CellCount> replay;
        DistinctDraw(replay, m, n, again);
        QVERIFY(replay == positions);
    }

    void distinctDrawRedrawsOnlyTheClashingPosition() {
        // Position 2 clashes once, position 3 twice; each clash costs exactly one more draw
        // of that position, and earlier positions stay.
        ScriptedGenerator random({4, 4, 1, 1, 4, 0, 2});
        OneBased<int, CellCount> positions;
        // A draw d stands for the number d + 1. Position 1 takes 4 as 5; position 2 gets 5 again,
        // then 2; position 3 gets 2, then 5, then 1; position 4 takes 3. That is seven draws for
        // four positions, three of them repeats of a clash.
        DistinctDraw(positions, 4, 5, random);
        QCOMPARE(positions[1], 5);
        QCOMPARE(positions[2], 2);
        QCOMPARE(positions[3], 1);
        QCOMPARE(positions[4], 3);
        QCOMPARE(random.left(), std::size_t(0));
    }

    // --- A new board ---

    void newGameLaysOutDistinctRowsAndTheFreeCentre_data() {
        QTest::addColumn<int>("wordCount");
        QTest::addColumn<uint>("seed");
        // With 25 words each row is used, one of them by the centre; with 40 the draw picks a part
        // of the table.
        for (uint seed : {3u, 4242u, 12345678u}) {
            QTest::addRow("25 words, seed %u", seed) << 25 << seed;
            QTest::addRow("40 words, seed %u", seed) << 40 << seed;
        }
    }
    void newGameLaysOutDistinctRowsAndTheFreeCentre() {
        QFETCH(int, wordCount);
        QFETCH(uint, seed);
        // The table is filled up to WordRows whatever wordCount is, so the game learns how many
        // rows it may use from the argument alone.
        const WordGrid table = Table(WordRows);
        GameRules rules;
        // What an earlier game left behind.
        rules.GameState = Bingo;
        rules.AttemptCount = 77;
        // With each cell marked beforehand, the zero marks checked below can come only from
        // NewGame; on a fresh object a missing reset would not show.
        rules.CellMarks.fill(1);
        RandomGenerator random;
        random.Seed(seed);
        rules.NewGame(table, wordCount, random);

        QCOMPARE(rules.GameState, int(Playing));
        QCOMPARE(rules.AttemptCount, 0u);
        std::set<int> rows;
        for (int k = 1; k <= CellCount; ++k) {
            // DrawPositions links cell k to its table row, which lets the test look up the
            // expected word and hint without repeating the draw.
            const int row = rules.DrawPositions[k];
            QVERIFY(row >= 1 && row <= wordCount);
            rows.insert(row);
            // The centre's row is range-checked and counted in `rows` before this skip, because
            // the draw covers 25 cells; its word, hint and mark follow other rules and are checked
            // after the loop.
            if (k == FreeCell)
                continue;
            QCOMPARE(int(rules.CellMarks[k]), 0);
            QCOMPARE(rules.CellWords[k], table.Words[row]);
            QCOMPARE(rules.CellHints[k], table.Hints[row]);
        }
        QCOMPARE(int(rows.size()), CellCount);
        QCOMPARE(rules.CellWords[FreeCell], Bytes("Tango Masu"));
        QVERIFY(rules.CellHints[FreeCell].empty());
        QCOMPARE(int(rules.CellMarks[FreeCell]), 1);

        // The row drawn for the centre is placed nowhere; every other drawn row once.
        const Bytes centreRowWord = table.Words[rules.DrawPositions[FreeCell]];
        // The multiset keeps duplicates for the count; reduced to a set it must still hold 25
        // entries, which are 24 table words and the free word.
        std::multiset<Bytes> placed(rules.CellWords.begin(), rules.CellWords.end());
        QCOMPARE(int(placed.count(centreRowWord)), 0);
        QCOMPARE(int(placed.size()), CellCount);
        QCOMPARE(int(std::set<Bytes>(placed.begin(), placed.end()).size()), CellCount);
    }

    // --- Judging ---

    void judging_data() {
        QTest::addColumn<QList<int>>("revealed"); // cells revealed before the press
        QTest::addColumn<int>("placedCell");      // a cell given `placedWord` (0: none)
        QTest::addColumn<QByteArray>("placedWord");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Judgement::Kind>("kind");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QByteArray>("status");

        const QByteArray hit = Raw("ピンポーン。正解です。"_sj);
        // The two failure texts differ at the start as well: a repeat begins with the message
        // itself, a miss with three spaces. Both quote the answer as it was given.
        auto repeat = [](const char* word) {
            return Raw("残念でした。 \""_sj + word + "\"は２度目だよ。"_sj);
        };
        auto miss = [](const Bytes& word) {
            return Raw("   残念でした。 \""_sj + word + "\"はないよ。"_sj);
        };
        const QByteArray fullWidthAbc = Raw("ＡＢＣ"_sj);

        QTest::newRow("hit") << Cells({}) << 0 << QByteArray() << QByteArray("c7") << Judgement::Hit
                             << 7 << hit;
        QTest::newRow("hit in the last cell")
            << Cells({}) << 0 << QByteArray() << QByteArray("c25") << Judgement::Hit << 25 << hit;
        QTest::newRow("repeat") << Cells({7}) << 0 << QByteArray() << QByteArray("c7")
                                << Judgement::Repeat << 7 << repeat("c7");
        // The centre is revealed from the start, so its word can never score as a hit there; it
        // counts as a repeat of cell 13.
        QTest::newRow("the free centre's word")
            << Cells({}) << 0 << QByteArray() << QByteArray("Tango Masu") << Judgement::Repeat << 13
            << repeat("Tango Masu");
        // The caption differs from the stored word in a space and a capital letter, so it matches
        // no cell. A miss reports cell 0.
        QTest::newRow("the free centre's caption")
            << Cells({}) << 0 << QByteArray() << QByteArray("Tangomasu") << Judgement::Miss << 0
            << miss("Tangomasu");
        // The caption has no special treatment: once a cell holds exactly that word, it is a hit
        // like any other.
        QTest::newRow("the centre's caption as a placed word")
            << Cells({}) << 4 << QByteArray("Tangomasu") << QByteArray("Tangomasu")
            << Judgement::Hit << 4 << hit;
        QTest::newRow("miss") << Cells({}) << 0 << QByteArray() << QByteArray("nothing")
                              << Judgement::Miss << 0 << miss("nothing");
        // Written out byte for byte: three spaces, the message, a space and two quotes.
        QTest::newRow("empty answer")
            << Cells({}) << 0 << QByteArray() << QByteArray() << Judgement::Miss << 0
            << QByteArray::fromHex("2020208e63944f82c582b582bd8142202222"
                                   "82cd82c882a282e68142");
        // An empty answer goes through the same comparison as other answers, so it hits a cell
        // whose word is empty. The row above misses only because no cell there is empty.
        QTest::newRow("empty answer, empty word on a cell")
            << Cells({}) << 9 << QByteArray() << QByteArray() << Judgement::Hit << 9 << hit;
        // Words are compared as stored, with no folding between full-width and half-width forms.
        // This row and the next check both directions, the third that equal forms do match.
        QTest::newRow("half-width answer, full-width word")
            << Cells({}) << 6 << fullWidthAbc << QByteArray("ABC") << Judgement::Miss << 0
            << miss("ABC");
        QTest::newRow("full-width answer, half-width word")
            << Cells({}) << 6 << QByteArray("ABC") << fullWidthAbc << Judgement::Miss << 0
            << miss(FromRaw(fullWidthAbc));
        QTest::newRow("full-width answer, full-width word")
            << Cells({}) << 6 << fullWidthAbc << fullWidthAbc << Judgement::Hit << 6 << hit;
        QTest::newRow("trailing space") << Cells({}) << 0 << QByteArray() << QByteArray("c7 ")
                                        << Judgement::Miss << 0 << miss("c7 ");
        QTest::newRow("case counts") << Cells({}) << 0 << QByteArray() << QByteArray("C7")
                                     << Judgement::Miss << 0 << miss("C7");
        // When two cells hold the same word, the lower cell number decides. Here hidden cell 5
        // comes before the centre at 13 and gives a hit.
        QTest::newRow("free word placed before the centre")
            << Cells({}) << 5 << QByteArray("Tango Masu") << QByteArray("Tango Masu")
            << Judgement::Hit << 5 << hit;
        QTest::newRow("free word placed before the centre, answered again")
            << Cells({5}) << 5 << QByteArray("Tango Masu") << QByteArray("Tango Masu")
            << Judgement::Repeat << 5 << repeat("Tango Masu");
        // Here the centre comes first, and the search ends there although cell 20 holds the same
        // word and is still hidden.
        QTest::newRow("free word placed after the centre")
            << Cells({}) << 20 << QByteArray("Tango Masu") << QByteArray("Tango Masu")
            << Judgement::Repeat << 13 << repeat("Tango Masu");
    }
    void judging() {
        QFETCH(QList<int>, revealed);
        QFETCH(int, placedCell);
        QFETCH(QByteArray, placedWord);
        QFETCH(QByteArray, answer);
        QFETCH(Judgement::Kind, kind);
        QFETCH(int, cell);
        QFETCH(QByteArray, status);

        GameRules rules = Board();
        // Cells are numbered from 1, so 0 can mean that nothing is placed. The test is on the cell
        // and not on the word, because an empty word is itself a case.
        if (placedCell != 0)
            rules.CellWords[placedCell] = FromRaw(placedWord);
        for (int k : revealed)
            rules.CellMarks[k] = 1;
        // Starting at 6 makes the single press the 7th, which both the counter and the caption
        // must show.
        rules.AttemptCount = 6;
        const auto marksBefore = rules.CellMarks;

        const Judgement judgement = rules.Answer(FromRaw(answer));

        QCOMPARE(judgement.kind, kind);
        QCOMPARE(judgement.cell, cell);
        QCOMPARE(Raw(judgement.statusText), status);
        // A repeat and a miss share one sound; only the status text tells them apart.
        QCOMPARE(judgement.cue, kind == Judgement::Hit ? Cue::Pinpon : Cue::Boo);
        QCOMPARE(rules.AttemptCount, 7u); // every press is an attempt
        QCOMPARE(Raw(judgement.attemptCaption), Raw("7回目"_sj));
        // No row of the data brings a line beyond two marks, at most the centre and one other
        // cell, so reach and bingo must stay off.
        QVERIFY(!judgement.reach);
        QVERIFY(!judgement.bingo);
        QVERIFY(judgement.bingoMessage.empty());
        QCOMPARE(rules.GameState, int(Playing));
        // The expected marks are the old ones with at most the hit cell changed, so comparing the
        // whole array also catches a write to a wrong cell.
        auto marksAfter = marksBefore;
        if (kind == Judgement::Hit)
            marksAfter[cell] = 1;
        QVERIFY(rules.CellMarks == marksAfter);
        if (kind == Judgement::Hit)
            QCOMPARE(ActualSums(rules), ExpectedSums(rules));
    }

    // The two hits come first so that LineSums holds computed values. Then two repeats and two
    // misses follow, which must change neither sums nor marks but still count: 2 + 4 = 6 attempts.
    void repeatsAndMissesLeaveTheLineSums() {
        GameRules rules = Board();
        rules.Answer("c1");
        rules.Answer("c2");
        const auto sums = rules.LineSums;
        const auto marks = rules.CellMarks;
        for (const Bytes& answer : {Bytes("c1"), Bytes("Tango Masu"), Bytes("zzz"), Bytes()})
            rules.Answer(answer);
        QVERIFY(rules.LineSums == sums);
        QVERIFY(rules.CellMarks == marks);
        QCOMPARE(rules.AttemptCount, 6u);
    }

    // --- Line sums, reach and bingo ---

    void linesAndStates_data() {
        // Each press answers the word of a hidden cell k (k), of a revealed one (-k), or misses
        // (0). After every press the state must be the one listed.
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QList<int>>("states");

        // The centre already gives the line one mark, so the four hits bring it to 2, 3, 4 and 5:
        // reach comes at four, bingo at five.
        QTest::newRow("column 3 through the centre: bingo at the 4th attempt")
            << Cells({3, 8, 18, 23}) << Cells({Playing, Playing, Reach, Bingo});
        QTest::newRow("row 3 through the centre")
            << Cells({11, 12, 14, 15}) << Cells({Playing, Playing, Reach, Bingo});
        QTest::newRow("diagonal 1-25")
            << Cells({1, 7, 19, 25}) << Cells({Playing, Playing, Reach, Bingo});
        QTest::newRow("diagonal 5-21")
            << Cells({21, 17, 9, 5}) << Cells({Playing, Playing, Reach, Bingo});
        // Without the centre the line starts from 0, so reach comes with the fourth hit and bingo
        // with the fifth.
        QTest::newRow("row 1 needs five")
            << Cells({1, 2, 3, 4, 5}) << Cells({Playing, Playing, Playing, Reach, Bingo});
        QTest::newRow("column 5 needs five")
            << Cells({25, 5, 15, 10, 20}) << Cells({Playing, Playing, Playing, Reach, Bingo});
        // Row 1 stands at four after the fourth press. Two misses, a new cell elsewhere, a repeat
        // of cell 4 and another miss leave it there, and reach is reported on each of these
        // presses too, until cell 5 completes the row.
        QTest::newRow("reach stays through misses and new cells")
            << Cells({1, 2, 3, 4, 0, 0, 6, -4, 0, 5})
            << Cells({Playing, Playing, Playing, Reach, Reach, Reach, Reach, Reach, Reach, Bingo});
        // Before the last press row 1 has four marks and column 5 has three. Cell 5 lies on both
        // and makes them five and four; bingo takes precedence over reach.
        QTest::newRow("a five and a four at once end in bingo")
            << Cells({1, 2, 3, 4, 10, 15, 20, 5})
            << Cells({Playing, Playing, Playing, Reach, Reach, Reach, Reach, Bingo});
        // No line gets past two marks; row 3, for example, holds cells 13 and 15, and column 3
        // holds 8 and 13.
        QTest::newRow("scattered cells: no line of four")
            << Cells({1, 8, 15, 17, 24, 0})
            << Cells({Playing, Playing, Playing, Playing, Playing, Playing});
    }
    void linesAndStates() {
        QFETCH(QList<int>, presses);
        QFETCH(QList<int>, states);
        // The loop below indexes `states` with the position of the press, so both lists must have
        // the same length.
        QCOMPARE(presses.size(), states.size());
        GameRules rules = Board();
        for (qsizetype i = 0; i < presses.size(); ++i) {
            const int cell = presses[i];
            // The sign only tells what kind of press is expected; -4 answers the word of cell 4,
            // which an earlier press revealed.
            const Judgement judgement =
                rules.Answer(cell == 0 ? Bytes("no such word") : rules.CellWords[std::abs(cell)]);
            const QByteArray where = "press " + QByteArray::number(i + 1);
            const auto kind = cell == 0  ? Judgement::Miss
                              : cell < 0 ? Judgement::Repeat
                                         : Judgement::Hit;
            QVERIFY2(judgement.kind == kind, where);
            QVERIFY2(rules.GameState == states[i], where);
            QVERIFY2(judgement.reach == (states[i] == Reach), where);
            QVERIFY2(judgement.bingo == (states[i] == Bingo), where);
            // Before the first hit the hand-made board has no computed sums to compare.
            if (cell > 0)
                QVERIFY2(ActualSums(rules) == ExpectedSums(rules), where);
        }
        QCOMPARE(rules.AttemptCount, unsigned(presses.size()));
    }

    void bingoWithAFourOnAnotherLine() {
        // Row 1 completes while column 5 reaches four, in the same press.
        GameRules rules = Board();
        // These seven hits leave row 1 at four (1, 2, 3, 4) and column 5 at three (10, 15, 20).
        for (int k : {1, 2, 3, 4, 10, 15, 20})
            rules.Answer(rules.CellWords[k]);
        rules.Answer("c5");
        // Entry 1 is row 1 and entry 10 is column 5, since the five rows come before the columns.
        QCOMPARE(int(rules.LineSums[1]), 5);
        QCOMPARE(int(rules.LineSums[10]), 4);
        QCOMPARE(rules.GameState, int(Bingo));
        QCOMPARE(Raw(rules.BingoMessage()), Raw("8回目でビンゴです。おめでとう。"_sj));
    }

    void pressAfterBingoEndsTheGame() {
        GameRules rules = Board();
        // With the centre these make four marks in column 3, so the answer below is the fourth
        // attempt and completes it.
        for (int k : {3, 8, 18})
            rules.Answer(rules.CellWords[k]);
        QVERIFY(rules.Answer("c23").bingo);
        const auto marks = rules.CellMarks;
        // The word of hidden cell 1 would be a hit during play. Unchanged marks show that after a
        // bingo the answer is not judged at all; the press only takes the game to Idle.
        const Judgement judgement = rules.Answer("c1");
        QCOMPARE(judgement.kind, Judgement::Reset);
        QCOMPARE(rules.GameState, int(Idle));
        QCOMPARE(rules.AttemptCount, 4u); // not an attempt
        QVERIFY(rules.CellMarks == marks);
        QVERIFY(!judgement.bingo);
        QVERIFY(judgement.statusText.empty());
    }

    // --- The attempt counter ---

    void attemptCounterDoesNotWrap_data() {
        QTest::addColumn<int>("misses"); // misses before the four presses of a centre line
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<Cue>("tune");
        auto row = [](int misses, Cue tune) {
            // The four presses on the centre line follow the misses, so bingo falls at misses + 4.
            const Bytes count = std::to_string(misses + 4);
            QTest::addRow("bingo at %d", misses + 4)
                << misses << Raw(count + "回目"_sj)
                << Raw(count + "回目でビンゴです。おめでとう。"_sj) << tune;
        };
        // The rows stand on both sides of each change of tune: 10 attempts still play Bingo1, 11
        // and 17 play Bingo2, and 18 plays Bingo3.
        row(0, Cue::Bingo1);
        row(6, Cue::Bingo1);
        row(7, Cue::Bingo2);
        row(13, Cue::Bingo2);
        row(14, Cue::Bingo3);
        row(251, Cue::Bingo3); // 255
        row(252, Cue::Bingo3); // 256: an 8-bit counter would show 0
        row(256, Cue::Bingo3); // 260: wrapped, 4 would play bingo1
        row(263, Cue::Bingo3); // 267: wrapped, 11 would play bingo2
        row(1000, Cue::Bingo3);
    }
    void attemptCounterDoesNotWrap() {
        QFETCH(int, misses);
        QFETCH(QByteArray, caption);
        QFETCH(QByteArray, message);
        QFETCH(Cue, tune);
        GameRules rules = Board();
        for (int i = 0; i < misses; ++i)
            rules.Answer("miss");
        Judgement judgement;
        // Row 3 around the marked centre is complete after four hits. `judgement` is overwritten
        // each time and ends up holding the press that made the bingo.
        for (int k : {11, 12, 14, 15})
            judgement = rules.Answer(rules.CellWords[k]);
        QCOMPARE(rules.GameState, int(Bingo));
        QVERIFY(judgement.bingo);
        QCOMPARE(Raw(rules.AttemptCaption()), caption);
        QCOMPARE(Raw(rules.BingoMessage()), message);
        QCOMPARE(rules.BingoTune(), tune);
        // The press brings the window what it shows, the same texts and the same tune.
        QCOMPARE(Raw(judgement.attemptCaption), caption);
        QCOMPARE(Raw(judgement.bingoMessage), message);
        QCOMPARE(judgement.bingoTune, tune);
    }

    void attemptCaptionPast255() {
        GameRules rules = Board();
        // No cell of this board has an empty word, so each empty answer is a miss: the counter
        // rises and the game stays in play.
        for (int i = 0; i < 255; ++i)
            rules.Answer("");
        QCOMPARE(Raw(rules.AttemptCaption()), Raw("255回目"_sj));
        rules.Answer("");
        QCOMPARE(Raw(rules.AttemptCaption()), Raw("256回目"_sj));
        QCOMPARE(rules.AttemptCount, 256u);
    }

    // --- The hint walk ---

    void hintWalk_data() {
        QTest::addColumn<QList<int>>("hintless"); // hidden cells without a hint
        QTest::addColumn<QList<int>>("revealed");
        // The two lists never overlap or name the centre, so this is 24 minus their lengths, for
        // example 24 - 7 - 7 = 10.
        QTest::addColumn<int>("hintedHidden");

        QTest::newRow("all hidden, all hinted") << Cells({}) << Cells({}) << 24;
        // One candidate more than there are lines, so nine lines are filled even when the walk
        // leaves a candidate out.
        QTest::newRow("ten hinted")
            << Cells({1, 2, 3, 4, 5, 6, 7}) << Cells({21, 22, 23, 24, 25, 20, 19}) << 10;
        // All nine lines fill only if the cell left out is not a candidate; otherwise eight are
        // filled and the ninth stays empty.
        QTest::newRow("exactly nine hinted")
            << Cells({1, 2, 3, 4, 5, 6, 7, 8}) << Cells({21, 22, 23, 24, 25, 20, 19}) << 9;
        QTest::newRow("three hinted") << Cells({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
                                      << Cells({21, 22, 23, 24, 25, 20, 19, 18, 17}) << 3;
        QTest::newRow("one hinted") << Cells({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15})
                                    << Cells({21, 22, 23, 24, 25, 20, 19, 18, 17}) << 1;
        QTest::newRow("no hints at all") << Cells({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                   14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
                                         << Cells({}) << 0;
        QTest::newRow("every cell revealed")
            << Cells({}) << Cells({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                   14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
            << 0;
    }
    void hintWalk() {
        QFETCH(QList<int>, hintless);
        QFETCH(QList<int>, revealed);
        QFETCH(int, hintedHidden);

        GameRules base = Board();
        for (int k : hintless)
            base.CellHints[k].clear();
        for (int k : revealed)
            base.CellMarks[k] = 1;
        // The cells that may give a hint are worked out here from marks and hints alone; the
        // centre drops out because it is marked. The count check below guards the numbers in the
        // data table.
        std::set<int> candidates;
        for (int k = 1; k <= CellCount; ++k)
            if (base.CellMarks[k] == 0 && !base.CellHints[k].empty())
                candidates.insert(k);
        QCOMPARE(int(candidates.size()), hintedHidden);

        bool sawCandidateLeftOut = false;
        bool sawOtherLeftOut = false;
        std::set<std::vector<Bytes>> selections;
        // A given cell is left out about once in 25 walks, so with a single candidate it takes
        // many seeds to see both outcomes.
        for (uint seed = 1; seed <= 200; ++seed) {
            GameRules rules = base;
            rules.AttemptCount = 3;
            CountingGenerator random;
            random.Seed(seed);
            // The test's own Seed call was counted too; clearing the count leaves only reseeds
            // made by Hints.
            random.reseeds = 0;
            // Hints writes its walk into DrawPositions, so afterwards the entries are cell numbers
            // and no longer table rows. The walk uses the first 24 entries, which is why the last
            // one is excluded below.
            const auto lines = rules.Hints(random);
            QCOMPARE(random.reseeds, 0);
            QCOMPARE(rules.AttemptCount, 3u);
            QVERIFY(rules.CellMarks == base.CellMarks);

            // One cell number is left out of each walk of 24.
            std::set<int> walked(rules.DrawPositions.begin(), rules.DrawPositions.end() - 1);
            QCOMPARE(int(walked.size()), CellCount - 1);
            QVERIFY(*walked.begin() >= 1 && *walked.rbegin() <= CellCount);
            // With 24 distinct numbers between 1 and 25 exactly one is missing, so this always
            // finds a cell.
            int leftOut = 0;
            for (int k = 1; k <= CellCount; ++k)
                if (!walked.count(k))
                    leftOut = k;
            (candidates.count(leftOut) ? sawCandidateLeftOut : sawOtherLeftOut) = true;

            // The lines are the hints of the walked candidates, in walk order, at most nine;
            // the lines after them are empty.
            std::vector<Bytes> expected;
            for (int j = 1; j <= CellCount - 1 && expected.size() < HintLines; ++j)
                if (candidates.count(rules.DrawPositions[j]))
                    expected.push_back(base.CellHints[rules.DrawPositions[j]]);
            // With ten candidates and one of them left out, nine remain and fill the lines; with
            // nine, eight remain.
            const int reachable = hintedHidden - (candidates.count(leftOut) ? 1 : 0);
            QCOMPARE(int(expected.size()), std::min(HintLines, reachable));
            for (int line = 1; line <= HintLines; ++line) {
                // `expected` counts from 0 and `lines` from 1, hence the shift by one.
                const Bytes want = line <= int(expected.size()) ? expected[line - 1] : Bytes();
                QVERIFY2(lines[line] == want,
                         qPrintable(QString("seed %1 line %2: %3")
                                        .arg(seed)
                                        .arg(line)
                                        .arg(QString::fromStdString(lines[line]))));
            }
            selections.insert(std::vector<Bytes>(lines.begin(), lines.end()));
        }
        // With no candidates none can be left out, and with 24 the centre is the only other cell,
        // so seeing both outcomes is asked for only in between.
        if (hintedHidden > 0 && hintedHidden < CellCount - 1)
            QVERIFY(sawCandidateLeftOut && sawOtherLeftOut);
        // With no candidates the result is the same set of empty lines for each seed, so variety
        // can be expected only where there are hints to reorder.
        if (hintedHidden >= 2)
            QVERIFY(selections.size() > 1); // each press draws a fresh order
    }

    void hintWalkDrawsTwentyFourCellNumbers() {
        // A walk of cells 25, 24, .., 2: cell 1 is left out, the centre is skipped, the first
        // nine hinted hidden cells fill the lines, and no draw is taken beyond the 24th.
        std::deque<int> draws;
        // The draws are one less than the cells, 24 down to 1. They are all different, so no
        // position is redrawn and 24 draws make the full walk.
        for (int cell = 25; cell >= 2; --cell)
            draws.push_back(cell - 1);
        GameRules rules = Board();
        // Cell 22 without a hint and cell 20 already revealed put two gaps into the walk, one for
        // each reason to pass over a cell.
        rules.CellHints[22].clear();
        rules.CellMarks[20] = 1;
        ScriptedGenerator random(draws);
        const auto lines = rules.Hints(random);
        // The ninth line is filled at cell 15, the 11th cell walked, yet the script is used up:
        // the walk is drawn in full, not stopped once the lines are full.
        QCOMPARE(random.left(), std::size_t(0));
        const std::vector<int> listed = {25, 24, 23, 21, 19, 18, 17, 16, 15};
        for (int line = 1; line <= HintLines; ++line)
            QCOMPARE(lines[line], "hint" + std::to_string(listed[line - 1]));

        // Cell 1, left out, holds the only hint: nothing is listed.
        GameRules lone = Board();
        for (int k = 2; k <= CellCount; ++k)
            lone.CellHints[k].clear();
        ScriptedGenerator again(draws);
        for (const Bytes& line : lone.Hints(again))
            QVERIFY(line.empty());
    }

    void hintWalkUsesTheGeneratorAsItStands() {
        // Two presses in a row continue the generator's sequence; they do not restart it.
        GameRules rules = Board();
        RandomGenerator random;
        random.Seed(5);
        const auto first = rules.Hints(random);
        const auto second = rules.Hints(random);
        RandomGenerator fresh;
        fresh.Seed(5);
        GameRules replay = Board();
        QVERIFY(replay.Hints(fresh) == first);
        QVERIFY(replay.Hints(fresh) == second);
        // This line is what rules out a restart: if Hints reset the generator to a fixed state,
        // both replay checks would still hold, but the two walks would be equal.
        QVERIFY(!(first == second));
    }
};

// These tests need no event loop, so the main function creates no application object. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_APPLESS_MAIN(TestGameRules)
#include "tst_gamerules.moc"
