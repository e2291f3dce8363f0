// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of play without a window: the distinct draw, a new board, judging an answer, the
// twelve line sums with reach and bingo, the attempt counter and the hint walk.

#include "core/game/GameRules.h"
#include "core/text/Text.h"
#include "tests/support/CoreFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Hands out a fixed sequence of draws (0-based, as Random returns them) and counts reseeds.
class ScriptedGenerator : public RandomGenerator {
public:
    // The script is consumed front to back, so its order is the order in which the rules ask for
    // draws.
    explicit ScriptedGenerator(std::deque<int> draws) : draws_(std::move(draws)) {}
    int Random(int range) override {
        // Throwing on an empty script makes a rule that draws too often fail the test, instead of
        // running on with a made-up number. Drawing too seldom is caught by checking left()
        // afterwards.
        if (draws_.empty())
            throw std::runtime_error("the script ran out of draws");
        const int value = draws_.front();
        draws_.pop_front();
        // A draw must lie in 0 to range - 1. A scripted 4 passes for a range of 5 and throws for a
        // range of 4, so a rule asking for the wrong range shows up as well.
        if (value < 0 || value >= range)
            throw std::runtime_error("a scripted draw lies outside the range asked for");
        return value;
    }
    std::size_t left() const { return draws_.size(); }

private:
    std::deque<int> draws_;
};

// The real generator, counting every reseed.
class CountingGenerator : public RandomGenerator {
public:
    void Randomize() override {
        ++reseeds;
        RandomGenerator::Randomize();
    }
    // A test's own call to Seed is counted too, so the count has to be set back to zero after the
    // setup and before the code under test runs.
    void Seed(std::uint32_t seed) override {
        ++reseeds;
        RandomGenerator::Seed(seed);
    }
    int reseeds = 0;
};

// A word table of `count` rows: words "w1".., hints "h1".. (no hint where `hinted` is false).
WordGrid Table(int count, bool hinted = true) {
    // Rows are numbered from 1, and those past `count` stay as a new WordGrid has them.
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
    // Filling the fields directly, without NewGame, needs no generator and ties each word to a
    // known cell: the answer "c7" means cell 7. The line sums are not set here although the centre
    // is marked, so tests compare them with the marks only after a hit.
    GameRules rules;
    rules.GameState = Playing;
    for (int k = 1; k <= kCellCount; ++k) {
        rules.CellWords[k] = "c" + std::to_string(k);
        rules.CellHints[k] = "hint" + std::to_string(k);
        rules.CellMarks[k] = 0;
    }
    // These three lines replace what the loop gave the centre. Its mark of 1 means that a line
    // through it needs four more cells, not five.
    rules.CellWords[kFreeCell] = "Tango Masu";
    rules.CellHints[kFreeCell].clear();
    rules.CellMarks[kFreeCell] = 1;
    return rules;
}

// The twelve lines, written out cell by cell.
const std::vector<std::vector<int>> kLines = {
    {1, 2, 3, 4, 5},      {6, 7, 8, 9, 10},    {11, 12, 13, 14, 15}, {16, 17, 18, 19, 20},
    {21, 22, 23, 24, 25}, {1, 6, 11, 16, 21},  {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},
    {4, 9, 14, 19, 24},   {5, 10, 15, 20, 25}, {1, 7, 13, 19, 25},   {5, 9, 13, 17, 21},
};

// Adds up the marks anew from the written-out lines, as a check on the sums the rules keep. The
// order of kLines must match that of LineSums: five rows, five columns, then the two diagonals, so
// that entry 1 is row 1 and entry 10 is column 5.
std::vector<int> ExpectedSums(const GameRules& rules) {
    std::vector<int> sums;
    for (const auto& line : kLines) {
        // Marks are 0 or 1, so the sum is the number of revealed cells on the line: 4 is the reach
        // count, 5 is bingo.
        int sum = 0;
        for (int k : line)
            sum += rules.CellMarks[k];
        sums.push_back(sum);
    }
    return sums;
}

// As a vector the sums compare directly with ExpectedSums, and the comparison covers their number
// as well as their values.
std::vector<int> ActualSums(const GameRules& rules) {
    return std::vector<int>(rules.LineSums.begin(), rules.LineSums.end());
}

// ---- the distinct draw

struct DrawCase {
    std::string name;
    // How many positions to fill, from position 1 on.
    int m;
    // The numbers drawn run from 1 to n; n must be at least m, or distinct numbers would run out.
    int n;
    unsigned seed;
};

// 25 of 25 forces a full permutation, where the last position has one number left to find. 25 of
// 40 leaves numbers unused. 24 of 25 is the size of the hint walk and leaves one position
// unfilled.
std::vector<DrawCase> DrawCases() {
    std::vector<DrawCase> cases;
    for (unsigned seed : {1u, 2u, 977u, 86399999u}) {
        const std::string s = std::to_string(seed);
        cases.push_back({"25 of 25, seed " + s, 25, 25, seed});
        cases.push_back({"25 of 40, seed " + s, 25, 40, seed});
        cases.push_back({"24 of 25, seed " + s, 24, 25, seed});
    }
    return cases;
}

class DistinctDrawTable : public testing::TestWithParam<DrawCase> {};

TEST_P(DistinctDrawTable, FillsDistinctNumbers) {
    const int m = GetParam().m;
    const int n = GetParam().n;
    RandomGenerator random;
    random.Seed(GetParam().seed);
    // Starts out fresh for every case, since the check past m expects the untouched positions to
    // read 0.
    OneBased<int, kCellCount> positions;
    DistinctDraw(positions, m, n, random);
    std::set<int> seen;
    for (int p = 1; p <= m; ++p) {
        EXPECT_TRUE(positions[p] >= 1 && positions[p] <= n) << "position " << p;
        seen.insert(positions[p]);
    }
    // A set drops duplicates, so it reaches size m only if all m numbers differ.
    EXPECT_EQ(int(seen.size()), m);
    // With m at 25 this loop has nothing to look at; with m at 24 it checks position 25.
    for (int p = m + 1; p <= kCellCount; ++p)
        EXPECT_EQ(positions[p], 0); // positions past m are not touched

    // The same seed replays the same draw.
    RandomGenerator again;
    // A second generator is needed because the first has already moved on in its sequence.
    again.Seed(GetParam().seed);
    OneBased<int, kCellCount> replay;
    DistinctDraw(replay, m, n, again);
    EXPECT_TRUE(replay == positions);
}

INSTANTIATE_TEST_SUITE_P(GameRules, DistinctDrawTable, testing::ValuesIn(DrawCases()), CaseName());

TEST(GameRules, DistinctDrawRedrawsOnlyTheClashingPosition) {
    // Position 2 clashes once, position 3 twice; each clash costs exactly one more draw of that
    // position, and earlier positions stay.
    ScriptedGenerator random({4, 4, 1, 1, 4, 0, 2});
    OneBased<int, kCellCount> positions;
    DistinctDraw(positions, 4, 5, random);
    EXPECT_EQ(positions[1], 5);
    EXPECT_EQ(positions[2], 2);
    EXPECT_EQ(positions[3], 1);
    EXPECT_EQ(positions[4], 3);
    // All seven draws are used: four that were placed and three that clashed.
    EXPECT_EQ(random.left(), std::size_t(0));
}

// ---- a new board

struct BoardCase {
    std::string name;
    int wordCount;
    unsigned seed;
};

// 25 words is the smallest count that can give every cell its own row; 40 leaves rows out, so the
// choice of rows varies as well as their order.
std::vector<BoardCase> BoardCases() {
    std::vector<BoardCase> cases;
    for (unsigned seed : {3u, 4242u, 12345678u}) {
        cases.push_back({"25 words, seed " + std::to_string(seed), 25, seed});
        cases.push_back({"40 words, seed " + std::to_string(seed), 40, seed});
    }
    return cases;
}

class NewGame : public testing::TestWithParam<BoardCase> {};

TEST_P(NewGame, LaysOutDistinctRowsAndTheFreeCentre) {
    const int wordCount = GetParam().wordCount;
    // The table is filled through kWordRows, not just to wordCount. A row drawn past wordCount
    // would therefore still hold a word, and it is the range check on the row that catches it.
    const WordGrid table = Table(kWordRows);
    GameRules rules;
    // What an earlier game left behind.
    rules.GameState = Bingo;
    rules.AttemptCount = 77;
    // With every mark set beforehand, a cell that NewGame forgets to hide fails the check for 0
    // below.
    rules.CellMarks.fill(1);
    RandomGenerator random;
    random.Seed(GetParam().seed);
    rules.NewGame(table, wordCount, random);

    EXPECT_EQ(rules.GameState, int(Playing));
    EXPECT_EQ(rules.AttemptCount, 0u);
    std::set<int> rows;
    for (int k = 1; k <= kCellCount; ++k) {
        // DrawPositions[k] is the table row drawn for cell k. The comparisons below rely on it
        // still holding the draw after NewGame returns.
        const int row = rules.DrawPositions[k];
        EXPECT_TRUE(row >= 1 && row <= wordCount);
        rows.insert(row);
        // The centre has a drawn row too, which counts towards the distinct rows, but its word and
        // hint are not taken from the table.
        if (k == kFreeCell)
            continue;
        EXPECT_EQ(int(rules.CellMarks[k]), 0);
        EXPECT_EQ(rules.CellWords[k], table.Words[row]);
        EXPECT_EQ(rules.CellHints[k], table.Hints[row]);
    }
    EXPECT_EQ(int(rows.size()), kCellCount);
    EXPECT_EQ(rules.CellWords[kFreeCell], Bytes("Tango Masu"));
    EXPECT_TRUE(rules.CellHints[kFreeCell].empty());
    EXPECT_EQ(int(rules.CellMarks[kFreeCell]), 1);

    // The row drawn for the centre is placed nowhere; every other drawn row once.
    const Bytes centreRowWord = table.Words[rules.DrawPositions[kFreeCell]];
    // A multiset keeps repeated words, so its size is the number of cells, while the set built
    // from it below shrinks if a word was placed twice.
    std::multiset<Bytes> placed(rules.CellWords.begin(), rules.CellWords.end());
    EXPECT_EQ(int(placed.count(centreRowWord)), 0);
    EXPECT_EQ(int(placed.size()), kCellCount);
    EXPECT_EQ(int(std::set<Bytes>(placed.begin(), placed.end()).size()), kCellCount);
}

INSTANTIATE_TEST_SUITE_P(GameRules, NewGame, testing::ValuesIn(BoardCases()), CaseName());

// ---- judging

struct JudgeCase {
    const char* name;
    std::vector<int> revealed; // cells revealed before the press
    // Cells are numbered from 1, which leaves 0 free to mean that the board stays as Board() made
    // it.
    int placedCell;            // a cell given `placedWord` (0: none)
    Bytes placedWord;
    Bytes answer;
    Judgement::Kind kind;
    // The cell the judgement must name, or 0 for a miss.
    int cell;
    Bytes status;
};

// The cases fix how an answer is matched: byte for byte, with the lowest-numbered matching cell
// deciding, whether hidden or revealed. "Tango Masu" placed on cell 5 is found there first and is
// a hit. Placed on cell 20 it is beaten by the revealed centre, cell 13, so the answer is a repeat
// and cell 20 stays hidden.
std::vector<JudgeCase> JudgeCases() {
    const Bytes hit = "ピンポーン。正解です。"_sj;
    auto repeat = [](const Bytes& word) {
        return "残念でした。 \""_sj + word + "\"は２度目だよ。"_sj;
    };
    // The text for a miss starts with three spaces, which the one for a repeat lacks; the
    // comparison is exact, so they count.
    auto miss = [](const Bytes& word) {
        return "   残念でした。 \""_sj + word + "\"はないよ。"_sj;
    };
    const Bytes fullWidthAbc = "ＡＢＣ"_sj;
    return {
        {"hit", {}, 0, "", "c7", Judgement::Hit, 7, hit},
        {"hit in the last cell", {}, 0, "", "c25", Judgement::Hit, 25, hit},
        {"repeat", {7}, 0, "", "c7", Judgement::Repeat, 7, repeat("c7")},
        {"the free centre's word",
         {},
         0,
         "",
         "Tango Masu",
         Judgement::Repeat,
         13,
         repeat("Tango Masu")},
        {"the free centre's caption",
         {},
         0,
         "",
         "Tangomasu",
         Judgement::Miss,
         0,
         miss("Tangomasu")},
        {"the centre's caption as a placed word",
         {},
         4,
         "Tangomasu",
         "Tangomasu",
         Judgement::Hit,
         4,
         hit},
        {"miss", {}, 0, "", "nothing", Judgement::Miss, 0, miss("nothing")},
        // Written out byte for byte: three spaces, the message, a space and two quotes.
        {"empty answer",
         {},
         0,
         "",
         "",
         Judgement::Miss,
         0,
         "\x20\x20\x20\x8e\x63\x94\x4f\x82\xc5\x82\xb5\x82\xbd\x81\x42\x20\x22\x22"
         "\x82\xcd\x82\xc8\x82\xa2\x82\xe6\x81\x42"},
        {"empty answer, empty word on a cell", {}, 9, "", "", Judgement::Hit, 9, hit},
        {"half-width answer, full-width word",
         {},
         6,
         fullWidthAbc,
         "ABC",
         Judgement::Miss,
         0,
         miss("ABC")},
        {"full-width answer, half-width word",
         {},
         6,
         "ABC",
         fullWidthAbc,
         Judgement::Miss,
         0,
         miss(fullWidthAbc)},
        {"full-width answer, full-width word",
         {},
         6,
         fullWidthAbc,
         fullWidthAbc,
         Judgement::Hit,
         6,
         hit},
        {"trailing space", {}, 0, "", "c7 ", Judgement::Miss, 0, miss("c7 ")},
        {"case counts", {}, 0, "", "C7", Judgement::Miss, 0, miss("C7")},
        {"free word placed before the centre",
         {},
         5,
         "Tango Masu",
         "Tango Masu",
         Judgement::Hit,
         5,
         hit},
        {"free word placed before the centre, answered again",
         {5},
         5,
         "Tango Masu",
         "Tango Masu",
         Judgement::Repeat,
         5,
         repeat("Tango Masu")},
        {"free word placed after the centre",
         {},
         20,
         "Tango Masu",
         "Tango Masu",
         Judgement::Repeat,
         13,
         repeat("Tango Masu")},
    };
}

class Judging : public testing::TestWithParam<JudgeCase> {};

TEST_P(Judging, GivesTheKindTheCellAndTheTexts) {
    const JudgeCase& c = GetParam();
    GameRules rules = Board();
    if (c.placedCell != 0)
        rules.CellWords[c.placedCell] = c.placedWord;
    // Setting the marks directly makes a cell revealed without adding an attempt or changing the
    // line sums.
    for (int k : c.revealed)
        rules.CellMarks[k] = 1;
    rules.AttemptCount = 6;
    // The copy is taken after the setup, so any later difference comes from the one answer under
    // test.
    const auto marksBefore = rules.CellMarks;

    const Judgement judgement = rules.Answer(c.answer);

    EXPECT_EQ(judgement.kind, c.kind);
    EXPECT_EQ(judgement.cell, c.cell);
    EXPECT_EQ(judgement.statusText, c.status);
    // A repeat sounds the same cue as a miss; kind and statusText tell the two apart.
    EXPECT_EQ(judgement.cue, c.kind == Judgement::Hit ? Cue::Pinpon : Cue::Boo);
    EXPECT_EQ(rules.AttemptCount, 7u); // every press is an attempt
    EXPECT_EQ(judgement.attemptCaption, "7回目"_sj);
    // One press brings a line to two at most, the centre and the new cell, so neither reach nor
    // bingo can come up here.
    EXPECT_FALSE(judgement.reach);
    EXPECT_FALSE(judgement.bingo);
    EXPECT_TRUE(judgement.bingoMessage.empty());
    EXPECT_EQ(rules.GameState, int(Playing));
    // The expected marks are the earlier ones plus the hit cell, so this also shows that no other
    // cell changed.
    auto marksAfter = marksBefore;
    if (c.kind == Judgement::Hit)
        marksAfter[c.cell] = 1;
    EXPECT_TRUE(rules.CellMarks == marksAfter);
    if (c.kind == Judgement::Hit) {
        EXPECT_EQ(ActualSums(rules), ExpectedSums(rules));
    }
}

INSTANTIATE_TEST_SUITE_P(GameRules, Judging, testing::ValuesIn(JudgeCases()), CaseName());

TEST(GameRules, RepeatsAndMissesLeaveTheLineSums) {
    GameRules rules = Board();
    // Two hits first, so that the sums and marks being guarded hold the results of real presses.
    rules.Answer("c1");
    rules.Answer("c2");
    const auto sums = rules.LineSums;
    const auto marks = rules.CellMarks;
    // In turn: a cell revealed by an answer, the free centre, an unknown word, and an empty
    // answer, which is a miss because no cell here has an empty word.
    for (const Bytes& answer : {Bytes("c1"), Bytes("Tango Masu"), Bytes("zzz"), Bytes()})
        rules.Answer(answer);
    EXPECT_TRUE(rules.LineSums == sums);
    EXPECT_TRUE(rules.CellMarks == marks);
    // Two hits and four presses that changed no cell: all six count as attempts.
    EXPECT_EQ(rules.AttemptCount, 6u);
}

// ---- line sums, reach and bingo

// Each press answers the word of a hidden cell k (k), of a revealed one (-k), or misses (0).
// After every press the state must be the one listed.
struct LinesCase {
    const char* name;
    std::vector<int> presses;
    std::vector<int> states;
};

class LinesAndStates : public testing::TestWithParam<LinesCase> {};

TEST_P(LinesAndStates, FollowEveryPress) {
    const std::vector<int>& presses = GetParam().presses;
    const std::vector<int>& states = GetParam().states;
    // The loop indexes both lists by the same number, so a mismatch has to stop the test here.
    ASSERT_EQ(presses.size(), states.size());
    GameRules rules = Board();
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const int cell = presses[i];
        // For -4 the word of cell 4 is answered. The sign only says what to expect; the press is a
        // repeat because an earlier press in the list revealed that cell.
        const Judgement judgement =
            rules.Answer(cell == 0 ? Bytes("no such word") : rules.CellWords[std::abs(cell)]);
        const auto kind = cell == 0  ? Judgement::Miss
                          : cell < 0 ? Judgement::Repeat
                                     : Judgement::Hit;
        EXPECT_EQ(judgement.kind, kind) << "press " << i + 1;
        EXPECT_EQ(rules.GameState, states[i]) << "press " << i + 1;
        // The flag follows the state and not the change of state: it is true on each press that
        // leaves the game in reach, misses and repeats included.
        EXPECT_EQ(judgement.reach, states[i] == Reach) << "press " << i + 1;
        EXPECT_EQ(judgement.bingo, states[i] == Bingo) << "press " << i + 1;
        if (cell > 0) {
            EXPECT_EQ(ActualSums(rules), ExpectedSums(rules)) << "press " << i + 1;
        }
    }
    EXPECT_EQ(rules.AttemptCount, unsigned(presses.size()));
}

// A line reaches four before it reaches five, and the centre counts from the start. Column 3 goes
// 2, 3, 4, 5 with cells 3, 8, 18, 23, so reach comes at the third press. Row 1 lacks the centre
// and reaches four at the fourth. Once in reach, the state holds until a line is full.
INSTANTIATE_TEST_SUITE_P(
    GameRules, LinesAndStates,
    testing::Values(
        LinesCase{"column 3 through the centre: bingo at the 4th attempt",
                  {3, 8, 18, 23},
                  {Playing, Playing, Reach, Bingo}},
        LinesCase{"row 3 through the centre", {11, 12, 14, 15}, {Playing, Playing, Reach, Bingo}},
        LinesCase{"diagonal 1-25", {1, 7, 19, 25}, {Playing, Playing, Reach, Bingo}},
        LinesCase{"diagonal 5-21", {21, 17, 9, 5}, {Playing, Playing, Reach, Bingo}},
        LinesCase{"row 1 needs five", {1, 2, 3, 4, 5}, {Playing, Playing, Playing, Reach, Bingo}},
        LinesCase{
            "column 5 needs five", {25, 5, 15, 10, 20}, {Playing, Playing, Playing, Reach, Bingo}},
        LinesCase{"reach stays through misses and new cells",
                  {1, 2, 3, 4, 0, 0, 6, -4, 0, 5},
                  {Playing, Playing, Playing, Reach, Reach, Reach, Reach, Reach, Reach, Bingo}},
        LinesCase{"a five and a four at once end in bingo",
                  {1, 2, 3, 4, 10, 15, 20, 5},
                  {Playing, Playing, Playing, Reach, Reach, Reach, Reach, Bingo}},
        LinesCase{"scattered cells: no line of four",
                  {1, 8, 15, 17, 24, 0},
                  {Playing, Playing, Playing, Playing, Playing, Playing}}),
    CaseName());

TEST(GameRules, BingoWithAFourOnAnotherLine) {
    // Row 1 completes while column 5 reaches four, in the same press.
    GameRules rules = Board();
    for (int k : {1, 2, 3, 4, 10, 15, 20})
        rules.Answer(rules.CellWords[k]);
    // Cell 5 lies on both lines: row 1 goes from 4 to 5 and column 5 from 3 to 4. The full line
    // must win, whichever of the two is looked at first.
    rules.Answer("c5");
    EXPECT_EQ(int(rules.LineSums[1]), 5);
    EXPECT_EQ(int(rules.LineSums[10]), 4);
    EXPECT_EQ(rules.GameState, int(Bingo));
    EXPECT_EQ(rules.BingoMessage(), "8回目でビンゴです。おめでとう。"_sj);
}

TEST(GameRules, PressAfterBingoEndsTheGame) {
    GameRules rules = Board();
    for (int k : {3, 8, 18})
        rules.Answer(rules.CellWords[k]);
    EXPECT_TRUE(rules.Answer("c23").bingo);
    const auto marks = rules.CellMarks;
    // "c1" belongs to a hidden cell and would be a hit during play, so the unchanged marks show
    // that this press is not judged at all.
    const Judgement judgement = rules.Answer("c1");
    EXPECT_EQ(judgement.kind, Judgement::Reset);
    EXPECT_EQ(rules.GameState, int(Idle));
    // Three presses to reach and one for bingo; the count stays readable after the reset.
    EXPECT_EQ(rules.AttemptCount, 4u); // not an attempt
    EXPECT_TRUE(rules.CellMarks == marks);
    EXPECT_FALSE(judgement.bingo);
    EXPECT_TRUE(judgement.statusText.empty());
}

// ---- the attempt counter

struct CounterCase {
    int misses; // misses before the four presses of a centre line
    Cue tune;
};

class AttemptCounter : public testing::TestWithParam<CounterCase> {};

// The presses are the misses first, then the four cells of row 3, so bingo falls on attempt misses
// + 4. Texts and tune are checked twice, as the rules report them and as the last judgement
// carries them.
TEST_P(AttemptCounter, DoesNotWrap) {
    const int misses = GetParam().misses;
    const Bytes count = std::to_string(misses + 4);
    const Bytes caption = count + "回目"_sj;
    const Bytes message = count + "回目でビンゴです。おめでとう。"_sj;
    GameRules rules = Board();
    for (int i = 0; i < misses; ++i)
        rules.Answer("miss");
    // Overwritten by each of the four presses, so what remains afterwards is the judgement that
    // brought bingo.
    Judgement judgement;
    for (int k : {11, 12, 14, 15})
        judgement = rules.Answer(rules.CellWords[k]);
    EXPECT_EQ(rules.GameState, int(Bingo));
    EXPECT_TRUE(judgement.bingo);
    EXPECT_EQ(rules.AttemptCaption(), caption);
    EXPECT_EQ(rules.BingoMessage(), message);
    EXPECT_EQ(rules.BingoTune(), GetParam().tune);
    // The press brings the window what it shows, the same texts and the same tune.
    EXPECT_EQ(judgement.attemptCaption, caption);
    EXPECT_EQ(judgement.bingoMessage, message);
    EXPECT_EQ(judgement.bingoTune, GetParam().tune);
}

// The tune depends on the attempt number. The cases sit on both sides of each change: 10 is the
// last tested for Bingo1 and 11 the first for Bingo2, 17 the last for Bingo2 and 18 the first for
// Bingo3.
INSTANTIATE_TEST_SUITE_P(GameRules, AttemptCounter,
                         testing::Values(CounterCase{0, Cue::Bingo1}, CounterCase{6, Cue::Bingo1},
                                         CounterCase{7, Cue::Bingo2}, CounterCase{13, Cue::Bingo2},
                                         CounterCase{14, Cue::Bingo3},
                                         CounterCase{251, Cue::Bingo3}, // 255
                                         // 256: an 8-bit counter would show 0
                                         CounterCase{252, Cue::Bingo3},
                                         // 260: wrapped, 4 would play bingo1
                                         CounterCase{256, Cue::Bingo3},
                                         // 267: wrapped, 11 would play bingo2
                                         CounterCase{263, Cue::Bingo3},
                                         CounterCase{1000, Cue::Bingo3}),
                         [](const testing::TestParamInfo<CounterCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names; zero misses gives "bingo_at_4".
                             return "bingo_at_" + std::to_string(info.param.misses + 4);
                         });

TEST(GameRules, AttemptCaptionPast255) {
    GameRules rules = Board();
    for (int i = 0; i < 255; ++i)
        rules.Answer("");
    // Asking for the caption must not count as an attempt, or the next one would be off by one.
    EXPECT_EQ(rules.AttemptCaption(), "255回目"_sj);
    rules.Answer("");
    EXPECT_EQ(rules.AttemptCaption(), "256回目"_sj);
    EXPECT_EQ(rules.AttemptCount, 256u);
}

// ---- the hint walk

struct HintCase {
    const char* name;
    std::vector<int> hintless; // hidden cells without a hint
    std::vector<int> revealed;
    // The number of hidden cells with a hint, written by hand and checked against the board before
    // the walks start.
    int hintedHidden;
};

class HintWalk : public testing::TestWithParam<HintCase> {};

TEST_P(HintWalk, ListsTheHintsOfHiddenCellsInWalkOrder) {
    const int hintedHidden = GetParam().hintedHidden;
    GameRules base = Board();
    for (int k : GetParam().hintless)
        base.CellHints[k].clear();
    for (int k : GetParam().revealed)
        base.CellMarks[k] = 1;
    // The cells whose hints may be listed. The centre is not among them, being marked and without
    // a hint from the start.
    std::set<int> candidates;
    for (int k = 1; k <= kCellCount; ++k)
        if (base.CellMarks[k] == 0 && !base.CellHints[k].empty())
            candidates.insert(k);
    ASSERT_EQ(int(candidates.size()), hintedHidden);

    bool sawCandidateLeftOut = false;
    bool sawOtherLeftOut = false;
    std::set<std::vector<Bytes>> selections;
    // Every seed starts from a fresh copy of the same board, so the walks differ by their draws
    // alone.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        GameRules rules = base;
        rules.AttemptCount = 3;
        CountingGenerator random;
        random.Seed(seed);
        // The call to Seed just above counted itself; from here on, any reseed would come from
        // Hints.
        random.reseeds = 0;
        const auto lines = rules.Hints(random);
        EXPECT_EQ(random.reseeds, 0);
        EXPECT_EQ(rules.AttemptCount, 3u);
        EXPECT_TRUE(rules.CellMarks == base.CellMarks);

        // One cell number is left out of each walk of 24.
        std::set<int> walked(rules.DrawPositions.begin(), rules.DrawPositions.end() - 1);
        // The last entry of DrawPositions is not part of the walk and was left out of the set. If
        // it were included, a leftover number there could hide a gap or fail the range check.
        EXPECT_EQ(int(walked.size()), kCellCount - 1);
        EXPECT_TRUE(*walked.begin() >= 1 && *walked.rbegin() <= kCellCount);
        int leftOut = 0;
        for (int k = 1; k <= kCellCount; ++k)
            if (!walked.count(k))
                leftOut = k;
        (candidates.count(leftOut) ? sawCandidateLeftOut : sawOtherLeftOut) = true;

        // The lines are the hints of the walked candidates, in walk order, at most nine; the
        // lines after them are empty.
        std::vector<Bytes> expected;
        // Rebuilds the list from the walk order the rules left in DrawPositions, stopping at nine
        // hints or after 24 cells, whichever comes first.
        for (int j = 1; j <= kCellCount - 1 && int(expected.size()) < kHintLines; ++j)
            if (candidates.count(rules.DrawPositions[j]))
                expected.push_back(base.CellHints[rules.DrawPositions[j]]);
        // Leaving out a candidate costs one hint. With nine candidates that gives eight lines and
        // an empty one; with ten, nine are still reachable and the lines stay full.
        const int reachable = hintedHidden - (candidates.count(leftOut) ? 1 : 0);
        EXPECT_EQ(int(expected.size()), std::min(kHintLines, reachable));
        for (int line = 1; line <= kHintLines; ++line) {
            // Lines are numbered from 1 and the expected list from 0; past its end an empty line
            // is wanted.
            const Bytes want = line <= int(expected.size()) ? expected[line - 1] : Bytes();
            EXPECT_EQ(lines[line], want) << "seed " << seed << " line " << line;
        }
        selections.insert(std::vector<Bytes>(lines.begin(), lines.end()));
    }
    // With no candidates, none can be left out, and with 24 the centre is the one other cell, so
    // the check is kept to boards that mix the two kinds.
    if (hintedHidden > 0 && hintedHidden < kCellCount - 1) {
        EXPECT_TRUE(sawCandidateLeftOut && sawOtherLeftOut);
    }
    // With fewer than two hints there is no order that could differ.
    if (hintedHidden >= 2) {
        EXPECT_GT(selections.size(), 1u); // each press draws a fresh order
    }
}

// The expected number is 24 less the hintless and the revealed cells, since the two lists share no
// cell: the case with ten has 24 - 7 - 7, the one with three has 24 - 12 - 9.
INSTANTIATE_TEST_SUITE_P(
    GameRules, HintWalk,
    testing::Values(
        HintCase{"all hidden, all hinted", {}, {}, 24},
        HintCase{"ten hinted", {1, 2, 3, 4, 5, 6, 7}, {21, 22, 23, 24, 25, 20, 19}, 10},
        HintCase{"exactly nine hinted", {1, 2, 3, 4, 5, 6, 7, 8}, {21, 22, 23, 24, 25, 20, 19}, 9},
        HintCase{"three hinted",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                 {21, 22, 23, 24, 25, 20, 19, 18, 17},
                 3},
        HintCase{"one hinted",
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15},
                 {21, 22, 23, 24, 25, 20, 19, 18, 17},
                 1},
        HintCase{
            "no hints at all",
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
            {},
            0},
        HintCase{
            "every cell revealed",
            {},
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
            0}),
    CaseName());

TEST(GameRules, HintWalkDrawsTwentyFourCellNumbers) {
    // A walk of cells 25, 24, .., 2: cell 1 is left out, the centre is skipped, the first nine
    // hinted hidden cells fill the lines, and no draw is taken beyond the 24th.
    std::deque<int> draws;
    // The script holds numbers one below the cells, from 24 down to 1. They are all different, so
    // no draw is repeated because of a clash.
    for (int cell = 25; cell >= 2; --cell)
        draws.push_back(cell - 1);
    GameRules rules = Board();
    rules.CellHints[22].clear();
    rules.CellMarks[20] = 1;
    ScriptedGenerator random(draws);
    const auto lines = rules.Hints(random);
    // The nine lines are full once cell 15, the eleventh of the walk, is reached, yet all 24 draws
    // must be taken.
    EXPECT_EQ(random.left(), std::size_t(0));
    // Cell 22 is missing because it has no hint and cell 20 because it is revealed.
    const std::vector<int> listed = {25, 24, 23, 21, 19, 18, 17, 16, 15};
    for (int line = 1; line <= kHintLines; ++line)
        EXPECT_EQ(lines[line], "hint" + std::to_string(listed[line - 1]));

    // Cell 1, left out, holds the only hint: nothing is listed.
    GameRules lone = Board();
    for (int k = 2; k <= kCellCount; ++k)
        lone.CellHints[k].clear();
    // The first script is used up, so the same draws are loaded into a new generator.
    ScriptedGenerator again(draws);
    for (const Bytes& line : lone.Hints(again))
        EXPECT_TRUE(line.empty());
}

TEST(GameRules, HintWalkUsesTheGeneratorAsItStands) {
    // Two presses in a row continue the generator's sequence; they do not restart it.
    GameRules rules = Board();
    RandomGenerator random;
    random.Seed(5);
    // The two results must be taken in this order, since each call moves the generator on.
    const auto first = rules.Hints(random);
    const auto second = rules.Hints(random);
    RandomGenerator fresh;
    fresh.Seed(5);
    GameRules replay = Board();
    // The replay has to make its calls in the same order: the first must match `first` and the
    // second `second`, which holds only if Hints draws on from wherever the generator stands.
    EXPECT_TRUE(replay.Hints(fresh) == first);
    EXPECT_TRUE(replay.Hints(fresh) == second);
    // A walk that reseeded to a fixed value would give the same lines twice, and this is where it
    // would show.
    EXPECT_FALSE(first == second);
}

} // namespace
