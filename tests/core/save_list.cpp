// SPDX-License-Identifier: GPL-3.0-or-later
// Saves LargeGrid(PREFIX, CELL_BYTES) into TARGET, as the data dialog's save does: the program
// that the safe save's tests kill at chosen system calls.
//
//   save_list TARGET PREFIX CELL_BYTES

#include "core/files/PlatformError.h"
#include "core/words/DataFiles.h"
#include "tests/support/GridFixtures.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_list TARGET PREFIX CELL_BYTES\n");
        return 2;
    }
    try {
        WriteDataFile(FilePath(argv[1]), LargeGrid(argv[2], std::strtoul(argv[3], nullptr, 10)));
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
