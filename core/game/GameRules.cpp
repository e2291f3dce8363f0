// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game/GameRules.h"

#include <algorithm>

// Lays out a board, judges answers against it and picks hints. NewGame copies words and hints into
// the cells and sets their marks; a hit in Judge changes one mark, and ScoreLines turns the marks
// into line sums and GameState, which Answer then reads for its result. DrawPositions is scratch
// space that Hints overwrites, so nothing may rely on it to find a cell's table row after NewGame.
void DistinctDraw(OneBased<int, kCellCount>& positions, int m, int n, RandomGenerator& random) {
    // Position p advances only after a new number, so m must not exceed n or the loop never ends.
    for (int p = 1; p <= m;) {
        positions[p] = random.Random(n) + 1;
        bool duplicateFound = false;
        for (int earlier = 1; earlier < p; ++earlier)
            if (positions[earlier] == positions[p])
                duplicateFound = true;
        if (!duplicateFound)
            ++p;
    }
}

const Bytes& GameRules::FreeCellWord() {
    static const Bytes word = "Tango Masu";
    return word;
}

void GameRules::NewGame(const WordGrid& wordTable, int wordCount, RandomGenerator& random) {
    GameState = Playing;
    AttemptCount = 0;
    DistinctDraw(DrawPositions, kCellCount, wordCount, random);
    for (int k = 1; k <= kCellCount; ++k) {
        CellMarks[k] = 0;
        CellWords[k] = wordTable.Words[DrawPositions[k]];
        CellHints[k] = wordTable.Hints[DrawPositions[k]];
    }
    // These three lines must follow the loop, which fills the centre like any other cell. The
    // empty hint keeps it out of Hints, and its mark gives the four lines through it a head start
    // of one.
    CellWords[kFreeCell] = FreeCellWord();
    CellHints[kFreeCell].clear();
    CellMarks[kFreeCell] = 1;
}

Judgement GameRules::Answer(const Bytes& answer) {
    if (GameState == Bingo) {
        GameState = Idle;
        Judgement reset;
        reset.kind = Judgement::Reset;
        return reset;
    }
    // Counted before judging so the captions and tune include this press: a bingo on the tenth
    // attempt picks Bingo1.
    ++AttemptCount;
    Judgement judgement = Judge(answer);
    judgement.attemptCaption = AttemptCaption();
    judgement.reach = GameState == Reach;
    judgement.bingo = GameState == Bingo;
    if (judgement.bingo) {
        judgement.bingoMessage = BingoMessage();
        judgement.bingoTune = BingoTune();
    }
    return judgement;
}

Judgement GameRules::Judge(const Bytes& answer) {
    Judgement judgement;
    for (int k = 1; k <= kCellCount; ++k) {
        if (answer != CellWords[k])
            continue;
        judgement.cell = k;
        if (CellMarks[k] == 1) {
            judgement.kind = Judgement::Repeat;
            judgement.statusText = "残念でした。 \""_sj + answer + "\"は２度目だよ。"_sj;
        } else {
            judgement.kind = Judgement::Hit;
            judgement.statusText = "ピンポーン。正解です。"_sj;
            judgement.cue = Cue::Pinpon;
            // The mark must be set before ScoreLines, which rebuilds every sum from the marks.
            CellMarks[k] = 1;
            ScoreLines();
        }
        return judgement;
    }
    judgement.kind = Judgement::Miss;
    judgement.statusText = "   残念でした。 \""_sj + answer + "\"はないよ。"_sj;
    return judgement;
}

void GameRules::ScoreLines() {
    LineSums.fill(0);
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 5; ++j) {
            // For i = 2 and j = 3 this adds cell 8 to row sum 2, and the next line adds cell 12 to
            // column sum 7.
            LineSums[i] += CellMarks[5 * (i - 1) + j];
            LineSums[5 + i] += CellMarks[5 * (j - 1) + i];
        }
    }
    LineSums[11] = CellMarks[1] + CellMarks[7] + CellMarks[13] + CellMarks[19] + CellMarks[25];
    LineSums[12] = CellMarks[5] + CellMarks[9] + CellMarks[13] + CellMarks[17] + CellMarks[21];
    auto anyLineOf = [this](int count) {
        return std::find(LineSums.begin(), LineSums.end(), count) != LineSums.end();
    };
    // Reach is tested first so that Bingo overrides it when one line has four marks and another
    // five.
    if (anyLineOf(4))
        GameState = Reach;
    if (anyLineOf(5))
        GameState = Bingo;
}

Bytes GameRules::AttemptCaption() const {
    return std::to_string(AttemptCount) + "回目"_sj;
}

Bytes GameRules::BingoMessage() const {
    return std::to_string(AttemptCount) + "回目でビンゴです。おめでとう。"_sj;
}

OneBased<Bytes, kHintLines> GameRules::Hints(RandomGenerator& random) {
    // One cell number is left out of each walk, so with nine hidden hinted cells a press may
    // list eight.
    DistinctDraw(DrawPositions, kCellCount - 1, kCellCount, random);
    OneBased<Bytes, kHintLines> lines;
    int line = 1;
    for (int j = 1; j <= kCellCount - 1 && line <= kHintLines; ++j) {
        const int k = DrawPositions[j];
        if (CellMarks[k] != 0 || CellHints[k].empty())
            continue;
        lines[line++] = CellHints[k];
    }
    return lines;
}
