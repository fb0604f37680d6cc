// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How much a carrier can take before analysis notices: trial embeddings of random
// bits at growing shares of the positions, each analysed as an analyst would,
// until the estimate rises above what this carrier reads with nothing hidden.
// Works on a copy; the user's file plays no part.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/carrier_analysis.h"
#include "protect/lowest_bit.h"

namespace vk::analysis {

// An estimate this far above the clean carrier's own is taken as noticed.
inline constexpr double kNoticeMargin = 0.05;

struct Detectability {
    CarrierEstimate clean;       // the carrier as it is
    double unnoticedShare = 0.0; // of the positions, 0 ... 1: the largest trial share not noticed
};

// Positions as the programs number them: the colour bytes of the 24-bit rendering.
Detectability PictureDetectability(std::span<const std::uint8_t> pixels, std::size_t width, std::size_t height,
                                   std::size_t stride, BitChange change);

// One position per sample; 8-bit samples unsigned, wider ones signed little-endian.
Detectability SoundDetectability(std::span<const std::uint8_t> samples, int bytesPerSample, int channels,
                                 BitChange change);

// What the Detectability dialog shows: the carrier as loaded and, after a hide,
// as altered, and how large a file could go unnoticed under the chosen embedding.
struct DetectabilityReport {
    CarrierEstimate original;
    std::optional<CarrierEstimate> altered;
    bool judged = false;              // the original gave an estimate to compare with
    std::uint64_t unnoticedBytes = 0; // the largest hidden file whose bits stayed unnoticed in trials
    BitChange change = BitChange::Overwrite;
};

// The hidden file that fills `share` of `positions`: a byte takes eight positions,
// and the stamp and length take eight bytes; never more than `capacity`.
std::uint64_t UnnoticedBytes(double share, std::uint64_t positions, std::uint64_t capacity);

} // namespace vk::analysis
