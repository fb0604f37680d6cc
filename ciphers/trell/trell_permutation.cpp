// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ciphers/trell/trell_permutation.h"

#include "ciphers/trell/trell_generator.h"

#include <array>
#include <bit>
#include <string.h> // explicit_bzero

namespace vk::trell {
namespace {

// A complete binary tree over the 256 slots whose inner nodes count the
// free slots of their left half. One walk from the root finds the free slot
// of a given rank and marks it used on the way down: eight steps without
// data-dependent branches, where a scan would look at 128 slots on average.
// The slot chosen is the same as the scan's.
class FreeSlots {
public:
    static constexpr unsigned kSlots = 256;
    static constexpr unsigned kLevels = 8;

    FreeSlots() noexcept {
        for (unsigned node = 1; node < kSlots; ++node) {
            m_leftFree[node] = static_cast<std::uint16_t>((kSlots / 2) >> (std::bit_width(node) - 1));
        }
    }
    ~FreeSlots() { explicit_bzero(m_leftFree.data(), sizeof m_leftFree); }
    FreeSlots(const FreeSlots&) = delete;
    FreeSlots& operator=(const FreeSlots&) = delete;

    // Finds the free slot with rank c (0 = lowest) and marks it used.
    unsigned take(unsigned c) noexcept {
        unsigned node = 1;
        for (unsigned level = 0; level < kLevels; ++level) {
            const unsigned left = m_leftFree[node];
            const unsigned right = c >= left ? 1U : 0U;
            c -= left & (0U - right);
            m_leftFree[node] = static_cast<std::uint16_t>(left - (1U - right));
            node = 2 * node + right;
        }
        return node - kSlots;
    }

private:
    std::array<std::uint16_t, kSlots> m_leftFree{}; // index 0 unused
};

} // namespace

void BuildPermutation(Generator& generator, std::span<std::uint8_t, 256> table) noexcept {
    FreeSlots slots;
    for (int v = 255; v >= 0; --v) {
        const unsigned c = generator.draw(static_cast<std::uint16_t>(v));
        table[slots.take(c)] = static_cast<std::uint8_t>(v);
    }
}

} // namespace vk::trell
