// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How colour reduction works: the choices of the Advanced Options dialog, kept in
// the settings file's [Quantize] section.

#include <cstdint>

namespace vk::quantize {

enum class Representative : std::int16_t {
    CentreOfBox = 0,
    AverageOfColours = 1,
    AverageOfPixels = 2,
};

enum class SplitDimension : std::int16_t {
    LargestLuminosityRange = 0,
    LargestRgbRange = 1,
};

struct ReductionOptions {
    Representative representative = Representative::CentreOfBox;
    SplitDimension split = SplitDimension::LargestRgbRange;
    bool dither = true;
    bool solveEquation = false;
    bool manualAssistance = false;
};

} // namespace vk::quantize
