// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The chi-square attack (Westfeld and Pfitzmann, "Attacks on steganographic
// systems", Information Hiding 1999). Overwriting lowest bits with random bits
// evens out the counts of each pair of values 2k and 2k+1; the attack measures how
// close the histogram is to that and gives the probability that the whole carrier
// was filled.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vk::analysis {

class ValueHistogram {
public:
    // Samples of up to 16 bits; signed ones are offset so that 2k stays even.
    explicit ValueHistogram(int bitsPerSample);

    bool usable() const noexcept { return !m_counts.empty(); }
    void add(std::span<const std::int32_t> row, bool signedSamples);
    ValueHistogram& operator+=(const ValueHistogram& other);

    const std::vector<std::uint64_t>& counts() const noexcept { return m_counts; }

private:
    std::vector<std::uint64_t> m_counts;
    std::int32_t m_offset = 0;
};

// The probability (0 ... 1) that the value pairs are as even as a fully embedded
// carrier's; nothing when too few pairs have enough samples to judge.
std::optional<double> ChiSquareProbability(const ValueHistogram& histogram);

// The regularised upper incomplete gamma function Q(a, x), for the chi-square tail.
double UpperGammaQ(double a, double x);

} // namespace vk::analysis
