// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Sample pair analysis (Dumitrescu, Wu and Wang, "Detection of LSB steganography
// via sample pair analysis", IEEE Trans. Signal Processing 51(7), 2003), over the
// trace sets C_0 ... C_j of horizontally adjacent pairs. C_m holds the pairs whose
// values without their lowest bits differ by m; overwriting lowest bits moves
// pairs only within their trace set. Assuming that odd differences 2m+1 are as
// often "larger value even" as "larger value odd" in a natural signal, the share
// of changed samples solves a quadratic in the observed counts.
//
// Only close pairs (m <= kTraceSets) are used: a loud sound's far-apart neighbours
// carry no trace of the lowest bits and only add noise.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vk::analysis {

class SamplePairCounts {
public:
    static constexpr int kTraceSets = 127;

    void add(std::span<const std::int32_t> row);
    SamplePairCounts& operator+=(const SamplePairCounts& other);

    std::uint64_t pairs() const noexcept { return m_pairs; }

    // The share of samples (0 ... 1) estimated to carry hidden bits; nothing when
    // the counts admit no estimate (too few close pairs, a flat signal).
    std::optional<double> estimate() const;

private:
    static constexpr int kSets = kTraceSets + 2;
    // Per trace set m (and one more row for every farther pair), the pairs by the
    // lowest bits of their smaller and larger value: index 2 * (low & 1) + (high & 1).
    // In C_0 the mixed ones (2k next to 2k+1) are the unequal pairs; in C_m, m >= 1,
    // index 2 (low odd, high even) differs by 2m-1 and index 1 (low even, high odd) by 2m+1.
    std::array<std::array<std::uint64_t, 4>, kSets + 1> m_byLowestBits{};
    std::uint64_t m_pairs = 0;

    std::uint64_t inSet(std::size_t m) const;
};

inline std::optional<double> SpaEstimate(const SamplePairCounts& counts) {
    return counts.estimate();
}

} // namespace vk::analysis
