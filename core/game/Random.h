// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's pseudo-random generator: uniform, seeded from the clock at each new game, and
// seedable by tests so that a board can be replayed exactly. Its own bounded draw keeps the
// sequence identical on every compiler's standard library.

#include <cstdint>
#include <random>

class RandomGenerator {
public:
    virtual ~RandomGenerator() = default;

    // Seeds from the milliseconds elapsed since midnight, universal time.
    virtual void Randomize();
    virtual void Seed(std::uint32_t seed) { engine_.seed(seed); }

    // A uniform number in 0..range-1 (range >= 1).
    virtual int Random(int range);

    static std::uint32_t MillisecondsSinceMidnightUtc();

private:
    std::mt19937 engine_{1};
};
