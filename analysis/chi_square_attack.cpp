// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/chi_square_attack.h"

#include <cmath>
#include <limits>

namespace vk::analysis {
namespace {

constexpr int kMaxHistogramBits = 16;
// Pairs expected to hold fewer samples than this say nothing reliable.
constexpr double kMinExpected = 5.0;

// Series expansion of P(a, x), good for x < a + 1.
double LowerSeries(double a, double x) {
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 1000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::abs(term) < std::abs(sum) * 1e-15) {
            break;
        }
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Continued fraction of Q(a, x) (modified Lentz), good for x >= a + 1.
double UpperFraction(double a, double x) {
    constexpr double tiny = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::abs(d) < tiny) {
            d = tiny;
        }
        c = b + an / c;
        if (std::abs(c) < tiny) {
            c = tiny;
        }
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::abs(delta - 1.0) < 1e-15) {
            break;
        }
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

} // namespace

double UpperGammaQ(double a, double x) {
    if (x <= 0.0) {
        return 1.0;
    }
    if (x < a + 1.0) {
        return 1.0 - LowerSeries(a, x);
    }
    return UpperFraction(a, x);
}

ValueHistogram::ValueHistogram(int bitsPerSample) {
    if (bitsPerSample >= 1 && bitsPerSample <= kMaxHistogramBits) {
        m_counts.assign(std::size_t{1} << bitsPerSample, 0);
        m_offset = bitsPerSample > 8 ? (1 << (bitsPerSample - 1)) : 0;
    }
}

void ValueHistogram::add(std::span<const std::int32_t> row, bool signedSamples) {
    if (m_counts.empty()) {
        return;
    }
    const std::int32_t offset = signedSamples ? m_offset : 0;
    const std::size_t last = m_counts.size() - 1;
    for (const std::int32_t v : row) {
        const std::int64_t index = static_cast<std::int64_t>(v) + offset;
        if (index >= 0 && static_cast<std::uint64_t>(index) <= last) {
            ++m_counts[static_cast<std::size_t>(index)];
        }
    }
}

ValueHistogram& ValueHistogram::operator+=(const ValueHistogram& other) {
    if (m_counts.size() == other.m_counts.size()) {
        for (std::size_t i = 0; i < m_counts.size(); ++i) {
            m_counts[i] += other.m_counts[i];
        }
    }
    return *this;
}

std::optional<double> ChiSquareProbability(const ValueHistogram& histogram) {
    const auto& counts = histogram.counts();
    double chi = 0.0;
    int categories = 0;
    for (std::size_t k = 0; k + 1 < counts.size(); k += 2) {
        const double expected = 0.5 * static_cast<double>(counts[k] + counts[k + 1]);
        if (expected < kMinExpected) {
            continue;
        }
        const double difference = static_cast<double>(counts[k]) - expected;
        chi += difference * difference / expected;
        ++categories;
    }
    if (categories < 2) {
        return std::nullopt;
    }
    return UpperGammaQ(0.5 * (categories - 1), 0.5 * chi);
}

} // namespace vk::analysis
