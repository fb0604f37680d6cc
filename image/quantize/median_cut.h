// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Median-cut colour reduction of 24-bit pixel rows in place, optionally with
// Floyd-Steinberg dithering in serpentine order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "image/quantize/reduction_options.h"
#include "platform/result.h"

namespace vk::quantize {

enum class QuantizeError {
    OutOfMemory,
    TooManyColours, // more than the 256 colours a picture with a colour table can have
};

using StatusFn = std::function<void(std::string_view)>;

struct PixelRows {
    std::span<std::uint8_t> bytes; // stored rows, bottom row first, blue-green-red
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
};

// Replaces every pixel by one of at most `target` chosen colours. `seed` starts
// the dither's random errors (unused without dithering).
Status<QuantizeError> MedianCut(const PixelRows& pixels, int target, const ReductionOptions& options,
                                std::uint32_t seed, const StatusFn& status = {});

} // namespace vk::quantize
