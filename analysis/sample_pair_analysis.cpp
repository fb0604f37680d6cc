// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/sample_pair_analysis.h"

#include <algorithm>
#include <cmath>

namespace vk::analysis {

void SamplePairCounts::add(std::span<const std::int32_t> row) {
    // One increment per pair and no branch on the data: counting dominates the
    // analysis of a long sound.
    for (std::size_t i = 1; i < row.size(); ++i) {
        const std::int32_t lo = std::min(row[i - 1], row[i]);
        const std::int32_t hi = std::max(row[i - 1], row[i]);
        const std::int64_t m = static_cast<std::int64_t>(hi >> 1) - (lo >> 1);
        const auto set = static_cast<std::size_t>(std::min<std::int64_t>(m, kSets));
        ++m_byLowestBits[set][static_cast<std::size_t>(2 * (lo & 1) + (hi & 1))];
    }
    m_pairs += row.size() > 1 ? row.size() - 1 : 0;
}

SamplePairCounts& SamplePairCounts::operator+=(const SamplePairCounts& other) {
    for (std::size_t m = 0; m < m_byLowestBits.size(); ++m) {
        for (std::size_t k = 0; k < 4; ++k) {
            m_byLowestBits[m][k] += other.m_byLowestBits[m][k];
        }
    }
    m_pairs += other.m_pairs;
    return *this;
}

std::uint64_t SamplePairCounts::inSet(std::size_t m) const {
    const auto& c = m_byLowestBits[m];
    return c[0] + c[1] + c[2] + c[3];
}

std::optional<double> SamplePairCounts::estimate() const {
    // With q the share of samples whose lowest bit was flipped, summing the
    // assumption over m = 0 ... j gives 2C q^2 - 2(B + C) q + (A + B) = 0 with
    //   A = 2 |W'| - (x'_{j+1} + y'_{j+1}),  B = 2 sum_{m=1..j} (y'_m - x'_m) + (y'_{j+1} - x'_{j+1}),
    //   C = 2 |C_0| - |C_{j+1}|,
    // x' (low odd, high even) and y' (low even, high odd) as observed. Random bits
    // flip half the samples they land on, so the embedded share is 2q.
    constexpr std::size_t j = kTraceSets;
    auto d = [](std::uint64_t v) { return static_cast<double>(v); };
    constexpr std::size_t kLowOddHighEven = 2;
    constexpr std::size_t kLowEvenHighOdd = 1;
    const double xNext = d(m_byLowestBits[j + 1][kLowOddHighEven]);
    const double yNext = d(m_byLowestBits[j + 1][kLowEvenHighOdd]);
    double b = yNext - xNext;
    for (std::size_t m = 1; m <= j; ++m) {
        b += 2.0 * (d(m_byLowestBits[m][kLowEvenHighOdd]) - d(m_byLowestBits[m][kLowOddHighEven]));
    }
    const double unequalInC0 = d(m_byLowestBits[0][kLowOddHighEven] + m_byLowestBits[0][kLowEvenHighOdd]);
    const double a = 2.0 * unequalInC0 - (xNext + yNext);
    const double c = 2.0 * d(inSet(0)) - d(inSet(j + 1));
    // The information lies in the closest pairs: a signal with hardly any equal
    // or adjacent neighbours (loud noise, a pure synthesized tone) gives only noise.
    const std::uint64_t fewestClosePairs = std::max<std::uint64_t>(500, m_pairs / 200);
    if (m_pairs < 64 || c <= 0.0 || inSet(0) < fewestClosePairs) {
        return std::nullopt;
    }
    const double qa = 2.0 * c;
    const double qb = -2.0 * (b + c);
    const double qc = a + b;
    const double discriminant = qb * qb - 4.0 * qa * qc;
    // Near a full carrier the two roots meet, and sampling noise can push the
    // discriminant just below zero: the double root is then the estimate.
    const double root = std::sqrt(std::max(discriminant, 0.0));
    const double q = std::min((-qb + root) / (2.0 * qa), (-qb - root) / (2.0 * qa));
    return std::clamp(2.0 * q, 0.0, 1.0);
}

} // namespace vk::analysis
