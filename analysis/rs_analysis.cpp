// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/rs_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vk::analysis {
namespace {

constexpr std::size_t kGroup = 4;

// F1 swaps 2k and 2k+1; F-1 swaps 2k-1 and 2k.
constexpr std::int32_t FlipPositive(std::int32_t v) {
    return v ^ 1;
}
constexpr std::int32_t FlipNegative(std::int32_t v) {
    return ((v + 1) ^ 1) - 1;
}

std::int32_t Noise(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    return std::abs(b - a) + std::abs(c - b) + std::abs(d - c);
}

// Classifies one group of four under both masks, (0 1 1 0) and (0 -1 -1 0).
void Classify(const std::int32_t* g, std::uint64_t& regular, std::uint64_t& singular, std::uint64_t& regularNeg,
              std::uint64_t& singularNeg) {
    const std::int32_t plain = Noise(g[0], g[1], g[2], g[3]);
    const std::int32_t positive = Noise(g[0], FlipPositive(g[1]), FlipPositive(g[2]), g[3]);
    const std::int32_t negative = Noise(g[0], FlipNegative(g[1]), FlipNegative(g[2]), g[3]);
    regular += positive > plain;
    singular += positive < plain;
    regularNeg += negative > plain;
    singularNeg += negative < plain;
}

} // namespace

void RsCounts::add(std::span<const std::int32_t> row) {
    for (std::size_t i = 0; i + kGroup <= row.size(); i += kGroup) {
        const std::int32_t* g = row.data() + i;
        const std::int32_t flipped[kGroup] = {g[0] ^ 1, g[1] ^ 1, g[2] ^ 1, g[3] ^ 1};
        Classify(g, regular[0], singular[0], regularNeg[0], singularNeg[0]);
        Classify(flipped, regular[1], singular[1], regularNeg[1], singularNeg[1]);
        ++groups;
    }
}

RsCounts& RsCounts::operator+=(const RsCounts& other) {
    for (int k = 0; k < 2; ++k) {
        regular[k] += other.regular[k];
        singular[k] += other.singular[k];
        regularNeg[k] += other.regularNeg[k];
        singularNeg[k] += other.singularNeg[k];
    }
    groups += other.groups;
    return *this;
}

std::optional<double> RsEstimate(const RsCounts& counts) {
    if (counts.groups < 64) {
        return std::nullopt;
    }
    const double n = static_cast<double>(counts.groups);
    auto share = [n](std::uint64_t count) { return static_cast<double>(count) / n; };
    const double d0 = share(counts.regular[0]) - share(counts.singular[0]);
    const double d1 = share(counts.regular[1]) - share(counts.singular[1]);
    const double dn0 = share(counts.regularNeg[0]) - share(counts.singularNeg[0]);
    const double dn1 = share(counts.regularNeg[1]) - share(counts.singularNeg[1]);

    // 2(d1 + d0) z^2 + (dn0 - dn1 - d1 - 3 d0) z + (d0 - dn0) = 0; p = z / (z - 1/2)
    const double a = 2.0 * (d1 + d0);
    const double b = dn0 - dn1 - d1 - 3.0 * d0;
    const double c = d0 - dn0;
    double z;
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) < 1e-12) {
            return std::nullopt;
        }
        z = -c / b;
    } else {
        const double discriminant = b * b - 4.0 * a * c;
        // As for sample pairs: a slightly negative discriminant is a double root.
        const double root = std::sqrt(std::max(discriminant, 0.0));
        const double z1 = (-b + root) / (2.0 * a);
        const double z2 = (-b - root) / (2.0 * a);
        z = std::abs(z1) < std::abs(z2) ? z1 : z2;
    }
    if (std::abs(z - 0.5) < 1e-12) {
        return std::nullopt;
    }
    return std::clamp(z / (z - 0.5), 0.0, 1.0);
}

} // namespace vk::analysis
