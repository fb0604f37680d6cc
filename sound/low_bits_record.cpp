// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/low_bits_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vk::sound {
namespace {

// The move from `recorded` to `now`, two lowest bits each: +1, -1, or 0 for none (and for
// a difference of two, which no move by one makes).
int MoveBetween(unsigned recorded, unsigned now) {
    const unsigned d = (now - recorded) & 3u;
    return static_cast<int>(d == 1) - static_cast<int>(d == 3);
}

// The lowest two bits of four units in a row, the first lowest.
template <std::uint32_t Unit>
unsigned FourUnits(const std::uint8_t* at, std::size_t count) {
    unsigned bits = 0;
    for (std::size_t k = 0; k < count; ++k) {
        bits |= (at[k * Unit] & 3u) << (2 * k);
    }
    return bits;
}

// Adds `step` to a little-endian unit: the same bytes for signed and unsigned values,
// and never past the range, since the unit is one step away from a value inside it.
template <std::uint32_t Unit>
void StepUnit(std::uint8_t* at, int step) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, at, Unit);
    raw += static_cast<std::uint32_t>(step);
    std::memcpy(at, &raw, Unit);
}

// Units `first` ... `units` - 1, `first` a multiple of four.
template <std::uint32_t Unit>
void RecordUnits(const std::uint8_t* samples, std::size_t first, std::size_t units, std::uint8_t* bits) {
    for (; first < units; first += 4) {
        bits[first / 4] =
            static_cast<std::uint8_t>(FourUnits<Unit>(samples + first * Unit, std::min<std::size_t>(4, units - first)));
    }
}

template <std::uint32_t Unit>
void RestoreUnits(std::uint8_t* samples, std::size_t first, std::size_t units, const std::uint8_t* bits) {
    for (; first < units; first += 4) {
        const std::size_t count = std::min<std::size_t>(4, units - first);
        std::uint8_t* const at = samples + first * Unit;
        const unsigned recorded = bits[first / 4];
        const unsigned now = FourUnits<Unit>(at, count);
        // Most groups of four are as recorded, or all are after a whole hide.
        if (now == recorded) {
            continue;
        }
        for (std::size_t k = 0; k < count; ++k) {
            StepUnit<Unit>(at + k * Unit, -MoveBetween((recorded >> (2 * k)) & 3u, (now >> (2 * k)) & 3u));
        }
    }
}

// 16-bit samples, the usual kind, four units (eight bytes, one word) at a time on a
// little-endian machine, where the word's lanes are the units in order. Each returns
// the first unit it left to the unit-by-unit walk.
constexpr bool kWordLanes = std::endian::native == std::endian::little;

std::uint64_t LoadFour(const std::uint8_t* at) {
    std::uint64_t x = 0;
    std::memcpy(&x, at, 8);
    return x;
}

unsigned FourLowBits(std::uint64_t x) {
    std::uint64_t v = x & 0x0003000300030003u; // bits 0-1 of each 16-bit lane
    v |= v >> 14;                              // lanes 1 and 3 beside lanes 0 and 2
    v |= v >> 28;                              // lanes 2 and 3 beside 0 and 1
    return static_cast<unsigned>(v & 0xFFu);
}

std::size_t RecordSixteenBitWords(const std::uint8_t* samples, std::size_t units, std::uint8_t* bits) {
    std::size_t first = 0;
    for (; kWordLanes && first + 4 <= units; first += 4) {
        bits[first / 4] = static_cast<std::uint8_t>(FourLowBits(LoadFour(samples + first * 2)));
    }
    return first;
}

std::size_t RestoreSixteenBitWords(std::uint8_t* samples, std::size_t units, const std::uint8_t* bits) {
    // What to add to a lane for each difference of the lowest two bits: nothing, -1, nothing, +1.
    static constexpr std::uint64_t kUndo[4] = {0, 0xFFFF, 0, 1};
    constexpr std::uint64_t kHigh = 0x8000800080008000u;
    std::size_t first = 0;
    for (; kWordLanes && first + 4 <= units; first += 4) {
        std::uint8_t* const at = samples + first * 2;
        const std::uint64_t x = LoadFour(at);
        const unsigned recorded = bits[first / 4];
        const unsigned now = FourLowBits(x);
        if (now == recorded) {
            continue;
        }
        std::uint64_t add = 0;
        for (unsigned k = 0; k < 4; ++k) {
            add |= kUndo[((now >> (2 * k)) - (recorded >> (2 * k))) & 3u] << (16 * k);
        }
        // Lane by lane, modulo 2^16: the top bits added apart so that no carry crosses a lane.
        const std::uint64_t sum = ((x & ~kHigh) + (add & ~kHigh)) ^ ((x ^ add) & kHigh);
        std::memcpy(at, &sum, 8);
    }
    return first;
}

template <template <std::uint32_t> class Op, class... Args>
void ForUnit(std::uint32_t unit, Args&&... args) {
    switch (unit) {
    case 1:
        Op<1>::Run(args...);
        break;
    case 2:
        Op<2>::Run(args...);
        break;
    case 3:
        Op<3>::Run(args...);
        break;
    case 4:
        Op<4>::Run(args...);
        break;
    default:
        break;
    }
}

template <std::uint32_t Unit>
struct RecordOp {
    static void Run(const std::uint8_t* samples, std::size_t units, std::uint8_t* bits) {
        const std::size_t first = Unit == 2 ? RecordSixteenBitWords(samples, units, bits) : 0;
        RecordUnits<Unit>(samples, first, units, bits);
    }
};

template <std::uint32_t Unit>
struct RestoreOp {
    static void Run(std::uint8_t* samples, std::size_t units, const std::uint8_t* bits) {
        const std::size_t first = Unit == 2 ? RestoreSixteenBitWords(samples, units, bits) : 0;
        RestoreUnits<Unit>(samples, first, units, bits);
    }
};

} // namespace

void LowBitsRecord::Record(std::span<const std::uint8_t> samples, std::uint32_t unit) {
    const std::size_t units = unit == 0 || unit > 4 ? 0 : samples.size() / unit;
    std::vector<std::uint8_t> bits((units + 3) / 4);
    ForUnit<RecordOp>(unit, samples.data(), units, bits.data());
    m_bits.swap(bits);
    m_units = units;
}

void LowBitsRecord::clear() noexcept {
    std::vector<std::uint8_t>().swap(m_bits);
    m_units = 0;
}

int LowBitsRecord::Moved(std::span<const std::uint8_t> samples, std::uint32_t unit, std::size_t index) const noexcept {
    if (index >= m_units || (index + 1) * unit > samples.size()) {
        return 0;
    }
    return MoveBetween(recorded(index), samples[index * unit] & 3u);
}

void LowBitsRecord::Restore(std::span<std::uint8_t> samples, std::uint32_t unit) const noexcept {
    const std::size_t units = unit == 0 ? 0 : std::min(m_units, samples.size() / unit);
    ForUnit<RestoreOp>(unit, samples.data(), units, m_bits.data());
}

} // namespace vk::sound
