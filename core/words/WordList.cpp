// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/words/WordList.h"

#include <utility>

void RemoveDuplicatesAndPack(WordGrid& grid) {
    // Duplicates: the first occurrence of a word stays with its hint; every later row with
    // the same bytes loses word and hint.
    for (int a = 1; a <= kWordRows - 1; ++a)
        for (int later = a + 1; later <= kWordRows; ++later)
            if (grid.Words[later] == grid.Words[a]) {
                grid.Words[later].clear();
                grid.Hints[later].clear();
            }

    // Compaction: the rows with a word move up in their order, each with its own hint; a hint
    // in a row without a word is dropped with the rest.
    int n = 0;
    for (int row = 1; row <= kWordRows; ++row) {
        if (grid.Words[row].empty())
            continue;
        ++n;
        if (n != row) {
            grid.Words[n] = std::move(grid.Words[row]);
            grid.Hints[n] = std::move(grid.Hints[row]);
        }
    }
    for (int row = n + 1; row <= kWordRows; ++row) {
        grid.Words[row].clear();
        grid.Hints[row].clear();
    }
}

int CountWords(const WordGrid& grid) {
    int count = 0;
    for (int row = 1; row <= kWordRows; ++row)
        if (!grid.Words[row].empty())
            ++count;
    return count;
}
