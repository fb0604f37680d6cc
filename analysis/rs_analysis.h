// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// RS analysis (Fridrich, Goljan and Du, "Reliable detection of LSB steganography
// in color and grayscale images", ACM Multimedia Workshop 2001). Rows are cut into
// groups of four neighbours; a group is regular when flipping it with the mask
// (0 1 1 0) makes it noisier, singular when it makes it smoother. The counts under
// the mask and its negative, for the samples as they are and with every lowest bit
// flipped, give a quadratic whose smaller root estimates the embedded share.

#include <cstdint>
#include <optional>
#include <span>

namespace vk::analysis {

struct RsCounts {
    // Index 0: the samples as they are; 1: every lowest bit flipped.
    std::uint64_t regular[2] = {0, 0}; // under the mask
    std::uint64_t singular[2] = {0, 0};
    std::uint64_t regularNeg[2] = {0, 0}; // under the negative mask
    std::uint64_t singularNeg[2] = {0, 0};
    std::uint64_t groups = 0;

    void add(std::span<const std::int32_t> row);
    RsCounts& operator+=(const RsCounts& other);
};

// The share of samples (0 ... 1) estimated to carry hidden bits, or nothing when
// the counts admit no estimate.
std::optional<double> RsEstimate(const RsCounts& counts);

} // namespace vk::analysis
