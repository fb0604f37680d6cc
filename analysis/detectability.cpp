// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "analysis/detectability.h"

#include <algorithm>
#include <random>
#include <vector>

namespace vk::analysis {
namespace {

// Shares tried, in order: the answer is the last one not noticed.
constexpr double kTrialShares[] = {0.01, 0.02, 0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.65, 0.8, 1.0};

// Gives a random bit to each position with probability `share`, the way `change` says.
template <class SetBit>
void EmbedRandomBits(std::size_t positions, double share, std::mt19937_64& random, SetBit&& setBit) {
    std::bernoulli_distribution chosen(share);
    std::uniform_int_distribution<unsigned> bit(0, 1);
    for (std::size_t m = 0; m < positions; ++m) {
        if (chosen(random)) {
            setBit(m, bit(random));
        }
    }
}

template <class Trial>
Detectability Search(CarrierEstimate clean, Trial&& trial) {
    Detectability result{std::move(clean), 0.0};
    const auto level = result.clean.headline();
    if (!level) {
        return result;
    }
    for (const double share : kTrialShares) {
        const auto estimate = trial(share).headline();
        if (estimate && *estimate > *level + kNoticeMargin) {
            break;
        }
        result.unnoticedShare = share;
    }
    return result;
}

} // namespace

Detectability PictureDetectability(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t height,
                                   std::size_t stride, BitChange change) {
    std::mt19937_64 random(std::random_device{}());
    std::vector<std::uint8_t> copy;
    const std::size_t rowBytes = 3 * width;
    return Search(AnalyseColourBytes(pixels, width, height, stride, 3), [&](double share) {
        copy.assign(pixels.begin(), pixels.end());
        LowestBitSetter setter(change);
        EmbedRandomBits(rowBytes * height, share, random, [&](std::size_t m, unsigned bit) {
            setter.setUnsigned(copy[(m / rowBytes) * stride + m % rowBytes], bit);
        });
        return AnalyseColourBytes(copy, width, height, stride, 3);
    });
}

Detectability SoundDetectability(std::span<const std::uint8_t> samples, int bytesPerSample, int channels,
                                 BitChange change) {
    std::mt19937_64 random(std::random_device{}());
    std::vector<std::uint8_t> copy;
    const auto unit = static_cast<std::size_t>(std::max(bytesPerSample, 1));
    return Search(AnalysePcm(samples, bytesPerSample, channels), [&](double share) {
        copy.assign(samples.begin(), samples.end());
        LowestBitSetter setter(change);
        EmbedRandomBits(copy.size() / unit, share, random, [&](std::size_t m, unsigned bit) {
            if (unit == 1) {
                setter.setUnsigned(copy[m], bit);
            } else {
                setter.setSigned(&copy[m * unit], static_cast<unsigned>(unit), bit);
            }
        });
        return AnalysePcm(copy, bytesPerSample, channels);
    });
}

std::uint64_t UnnoticedBytes(double share, std::uint64_t positions, std::uint64_t capacity) {
    const auto bytes = static_cast<std::uint64_t>(share * static_cast<double>(positions) / 8.0);
    return bytes <= 8 ? 0 : std::min(bytes - 8, capacity);
}

} // namespace vk::analysis
