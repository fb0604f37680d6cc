// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How a colour byte or a sample is given the payload bit it must carry. Reveal
// reads only the lowest bit, so both ways hide the same data in the same places:
//   Overwrite: the lowest bit is set or cleared (values 2k and 2k+1 swap, which
//              RS, sample pair and chi-square analysis read off directly);
//   Match:     where the bit must change, the value moves by +1 or -1 chosen at
//              random ("LSB matching"), never past its range, which leaves the
//              pairs of values as a natural carrier has them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vk {

enum class BitChange : std::uint8_t { Overwrite, Match };

// Directions for matching, drawn from the system's random source a pool at a time.
class RandomDirections {
public:
    bool up();

private:
    void refill();
    std::array<std::uint8_t, 4096> m_pool{};
    std::size_t m_bit = 8 * sizeof(m_pool); // empty: the first draw fills it
};

class LowestBitSetter {
public:
    explicit LowestBitSetter(BitChange change) : m_change(change) {}

    BitChange change() const noexcept { return m_change; }

    // An unsigned byte: a colour byte, an 8-bit sample.
    void setUnsigned(std::uint8_t& value, unsigned bit) {
        if ((value & 1u) == bit) {
            return;
        }
        if (m_change == BitChange::Overwrite) {
            value ^= 1u;
        } else {
            value = static_cast<std::uint8_t>(value == 0          ? 1
                                              : value == 255      ? 254
                                              : m_directions.up() ? value + 1
                                                                  : value - 1);
        }
    }

    // A signed little-endian sample of 2, 3 or 4 bytes at `low`.
    void setSigned(std::uint8_t* low, unsigned bytes, unsigned bit);

private:
    BitChange m_change;
    RandomDirections m_directions;
};

} // namespace vk
