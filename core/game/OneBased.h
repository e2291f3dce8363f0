// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixed-size arrays indexed from 1, as the game's tables are numbered (cells 1..25, rows 1..40).

#include <array>
#include <cassert>
#include <cstddef>

// Shifts each index down by one onto a std::array, so valid indices are 1 to N. The check is an
// assert and vanishes under NDEBUG; callers must keep indices in range themselves.
template <class T, std::size_t N> class OneBased {
public:
    T& operator[](std::size_t k) {
        assert(k >= 1 && k <= N);
        return items_[k - 1];
    }
    const T& operator[](std::size_t k) const {
        assert(k >= 1 && k <= N);
        return items_[k - 1];
    }
    static constexpr std::size_t size() { return N; }
    void fill(const T& value) { items_.fill(value); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const OneBased&) const = default;

private:
    // The braces value-initialise the items, so numbers start at 0 and smart pointers at null.
    std::array<T, N> items_{};
};
