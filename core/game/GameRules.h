// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's rules, free of widgets: laying out a board from the word table, judging an
// answer, scoring the twelve lines, and picking hints. Each fact of a game is kept here once;
// the window applies what they decide and reads back only what it shows.

#include "core/game/OneBased.h"
#include "core/game/Random.h"
#include "core/game/SoundCues.h"
#include "core/text/Text.h"
#include "core/words/WordList.h"

constexpr int kCellCount = 25;
constexpr int kFreeCell = 13;
constexpr int kLineCount = 12;
constexpr int kHintLines = 9;

enum GameStateValue : int { Idle = 0, Playing = 1, Reach = 2, Bingo = 3 };

// Fills positions 1..m with numbers from 1..n, no two alike: a position is drawn again until
// it differs from every earlier one.
void DistinctDraw(OneBased<int, kCellCount>& positions, int m, int n, RandomGenerator& random);

// What one press of the answer button comes to: everything the window shows for it, so that
// the window applies it and decides nothing.
struct Judgement {
    // Reset: the press after a bingo, which ends the game and is not an attempt.
    enum Kind { Hit, Repeat, Miss, Reset };
    Kind kind = Miss;
    int cell = 0;                // the cell whose word equalled the answer (Hit, Repeat)
    Bytes attemptCaption;        // the attempt label after the press
    Bytes statusText;            // the status line's message for the answer
    Cue cue = Cue::Boo;          // pinpon for a hit, boo for a repeat or a miss
    bool reach = false;          // the game is at reach: the banner shows
    bool bingo = false;          // this press completed a line of five
    Bytes bingoMessage;          // the status line at a bingo, after the answer's message
    Cue bingoTune = Cue::Bingo3; // played at a bingo, cutting off the cue of the answer
};

class GameRules {
public:
    int GameState = Idle;
    // Counts every answer of a game. It does not wrap: the 256th attempt is the 256th.
    unsigned AttemptCount = 0;
    OneBased<Bytes, kCellCount> CellWords;
    OneBased<Bytes, kCellCount> CellHints;
    OneBased<unsigned char, kCellCount> CellMarks; // 0 hidden, 1 revealed
    OneBased<int, kCellCount> DrawPositions;
    OneBased<unsigned char, kLineCount> LineSums; // rows 1..5, columns 6..10, diagonals 11, 12

    static const Bytes& FreeCellWord(); // "Tango Masu"

    // A new game from the accepted word table (at least 25 words): 25 distinct rows, one per
    // cell, the free centre replacing the row drawn for cell 13.
    void NewGame(const WordGrid& wordTable, int wordCount, RandomGenerator& random);

    // One press of the answer button. After a bingo it ends the game (Idle). Otherwise it is
    // an attempt, whatever it finds: the answer is compared with the cells' words in cell
    // order and the first equal word decides (two empty words are equal); a newly revealed
    // cell rescores the lines and may move the game to Reach or Bingo.
    Judgement Answer(const Bytes& answer);

    // The attempt label: the count followed by "回目".
    Bytes AttemptCaption() const;
    // The status line at a bingo.
    Bytes BingoMessage() const;
    // The bingo tune, chosen by the true number of attempts.
    Cue BingoTune() const { return SoundCues::BingoCue(AttemptCount); }

    // Hints of up to nine hidden cells, walked in a fresh random order. Lines the walk does
    // not reach are empty, so no hint of a revealed cell or an earlier game lingers.
    OneBased<Bytes, kHintLines> Hints(RandomGenerator& random);

private:
    Judgement Judge(const Bytes& answer);
    void ScoreLines();
};
