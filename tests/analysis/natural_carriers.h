// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Carriers whose statistics are those of camera pictures and recorded sound, with
// a known share of their values given random bits.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vk::analysis {

enum class Change { Overwrite, Match };

// A smooth, slightly noisy scene, as a camera gives: gradients and waves plus sensor noise.
inline std::vector<std::uint8_t> NaturalPicture(std::size_t w, std::size_t h, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<std::uint8_t> px(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double v =
                    128 + 60 * std::sin(0.021 * x + c) * std::cos(0.017 * y) + 0.1 * x - 0.05 * y + noise(rng);
                px[(y * w + x) * 3 + c] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            }
        }
    }
    return px;
}

inline std::vector<std::uint8_t> NaturalSound(std::size_t frames, unsigned seed) {
    // Mostly quiet, as speech and music are between their peaks.
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<std::uint8_t> bytes(frames * 4);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double v = 300 * std::sin(0.031 * i + c) + 900 * std::sin(0.0047 * i) + noise(rng);
            const auto s = static_cast<std::int16_t>(std::lround(v));
            bytes[i * 4 + c * 2] = static_cast<std::uint8_t>(s & 0xFF);
            bytes[i * 4 + c * 2 + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
        }
    }
    return bytes;
}

// Gives a random bit to the given share of the byte-sized values at stride `step`
// (offset `low` within each value, the low byte).
inline void Embed(std::vector<std::uint8_t>& bytes, std::size_t step, double share, Change change, unsigned seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution chosen(share);
    std::bernoulli_distribution bit(0.5);
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        if (!chosen(rng)) {
            continue;
        }
        std::uint8_t& b = bytes[i];
        const int want = bit(rng);
        if ((b & 1) == want) {
            continue;
        }
        if (change == Change::Overwrite) {
            b ^= 1;
        } else if (b == 0) {
            b = 1;
        } else if (b == 255) {
            b = 254;
        } else {
            b = static_cast<std::uint8_t>(bit(rng) ? b + 1 : b - 1);
        }
    }
}

} // namespace vk::analysis
