// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/game/Random.h"

#include <chrono>

void RandomGenerator::Randomize() {
    Seed(MillisecondsSinceMidnightUtc());
}

std::uint32_t RandomGenerator::MillisecondsSinceMidnightUtc() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(sinceEpoch.count() % (24LL * 60 * 60 * 1000));
}

int RandomGenerator::Random(int range) {
    // Rejection sampling on the engine's 32-bit output: uniform, and the same on every
    // standard library (std::uniform_int_distribution is not).
    const auto bound = static_cast<std::uint32_t>(range);
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);
    std::uint32_t value;
    do {
        value = static_cast<std::uint32_t>(engine_());
    } while (value >= limit);
    return static_cast<int>(value % bound);
}
