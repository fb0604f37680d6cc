// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The fixed bit transposition between TRELL rounds: bit j of out[i] is bit j
// of in[(i + j) mod 16], so each byte's eight bits go to eight neighbours.
// Working on the block as two little-endian 64-bit halves, byte rotation by
// j places is a 128-bit rotation by 8j bits, masked to bit j of every byte.

#include <cstdint>

namespace vk::trell {

struct Halves {
    std::uint64_t low;  // bytes 0..7
    std::uint64_t high; // bytes 8..15
};

inline Halves LoadHalves(const std::uint8_t* p) noexcept {
    Halves h{0, 0};
    for (int i = 7; i >= 0; --i) {
        h.low = (h.low << 8) | p[i];
        h.high = (h.high << 8) | p[i + 8];
    }
    return h;
}

inline void StoreHalves(const Halves& h, std::uint8_t* p) noexcept {
    for (int i = 0; i < 8; ++i) {
        p[i] = static_cast<std::uint8_t>(h.low >> (8 * i));
        p[i + 8] = static_cast<std::uint8_t>(h.high >> (8 * i));
    }
}

inline constexpr std::uint64_t kBitZeroOfEveryByte = 0x0101010101010101ULL;

// out[i] takes bit j from in[i + j]: a rotation towards byte 0.
inline Halves Transpose(const Halves& in) noexcept {
    Halves out{in.low & kBitZeroOfEveryByte, in.high & kBitZeroOfEveryByte};
    for (unsigned j = 1; j < 8; ++j) {
        const unsigned s = 8 * j;
        const std::uint64_t mask = kBitZeroOfEveryByte << j;
        out.low |= ((in.low >> s) | (in.high << (64 - s))) & mask;
        out.high |= ((in.high >> s) | (in.low << (64 - s))) & mask;
    }
    return out;
}

// out[i] takes bit j from in[i - j]: a rotation away from byte 0.
inline Halves InverseTranspose(const Halves& in) noexcept {
    Halves out{in.low & kBitZeroOfEveryByte, in.high & kBitZeroOfEveryByte};
    for (unsigned j = 1; j < 8; ++j) {
        const unsigned s = 8 * j;
        const std::uint64_t mask = kBitZeroOfEveryByte << j;
        out.low |= ((in.low << s) | (in.high >> (64 - s))) & mask;
        out.high |= ((in.high << s) | (in.low >> (64 - s))) & mask;
    }
    return out;
}

} // namespace vk::trell
