// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data dialog's word list, rows 1..40 of a word and a hint, and the check that removes
// duplicate words and packs the list.

#include "core/game/OneBased.h"
#include "core/text/Text.h"

constexpr int kWordRows = 40;
// The fewest words a game can be played with: one for each cell of the board.
constexpr int kMinimumWordCount = 25;
enum WordColumn : int { WordColumnWord = 1, WordColumnHint = 2 };

struct WordGrid {
    OneBased<Bytes, kWordRows> Words;
    OneBased<Bytes, kWordRows> Hints;

    Bytes& Cell(int column, int row) { return column == WordColumnWord ? Words[row] : Hints[row]; }
    const Bytes& Cell(int column, int row) const {
        return column == WordColumnWord ? Words[row] : Hints[row];
    }
    bool operator==(const WordGrid&) const = default;
};

// The rule of the data dialog's word list check (TTangomasuData::CheckWordList): empties every
// later row whose word equals an earlier row's word, then moves the rows with a word up in
// their order and empties the rest (a hint without a word goes with it).
void RemoveDuplicatesAndPack(WordGrid& grid);

// The number of rows 1..40 with a non-empty word.
int CountWords(const WordGrid& grid);
