// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The image program's colour-reduction options as the settings file keeps them
// (section "Quantize"), and between that record and the reduction's own options.

#include <cstdint>
#include <filesystem>

#include "image/quantize/reduction_options.h"
#include "shell/settings.h"

namespace vk::quantize {

struct QuantizeOptions {
    enum Representative : std::uint16_t { CENTRE_OF_BOX = 0, AVERAGE_OF_COLOURS = 1, AVERAGE_OF_PIXELS = 2 };
    enum SplitDimension : std::uint16_t { LARGEST_LUMINOSITY = 0, LARGEST_RGB = 1 };

    Representative representative = AVERAGE_OF_COLOURS;
    SplitDimension splitDimension = LARGEST_LUMINOSITY;
    bool dithering = true;     // Floyd-Steinberg
    bool solveEquation = true; // "Try to solve y=mx+c"
    bool manualAssistance = false;

    bool operator==(const QuantizeOptions&) const = default;
};

// The section alone; a missing key gives its default, a misspelt word too.
void ReadQuantizeSection(const ProfileDocument& document, QuantizeOptions& quantize);
void WriteQuantizeSection(ProfileDocument& document, const QuantizeOptions& quantize);

// The image program's settings: "Encryption" (shell/settings.h) and "Quantize"
// when `quantize` is given, in one read and one locked update.
void LoadSettings(const std::filesystem::path& file, CipherSettings& cipher, QuantizeOptions* quantize);
bool SaveSettings(const std::filesystem::path& file, const CipherSettings& cipher, const QuantizeOptions* quantize);
void LoadSettings(CipherSettings& cipher, QuantizeOptions* quantize);
bool SaveSettings(const CipherSettings& cipher, const QuantizeOptions* quantize);

inline ReductionOptions FromSettings(const QuantizeOptions& s) {
    ReductionOptions o;
    o.representative = static_cast<Representative>(s.representative);
    o.split = s.splitDimension == QuantizeOptions::LARGEST_RGB ? SplitDimension::LargestRgbRange
                                                               : SplitDimension::LargestLuminosityRange;
    o.dither = s.dithering;
    o.solveEquation = s.solveEquation;
    o.manualAssistance = s.manualAssistance;
    return o;
}

inline void StoreInSettings(const ReductionOptions& o, QuantizeOptions& s) {
    s.representative = static_cast<QuantizeOptions::Representative>(o.representative);
    s.splitDimension =
        o.split == SplitDimension::LargestRgbRange ? QuantizeOptions::LARGEST_RGB : QuantizeOptions::LARGEST_LUMINOSITY;
    s.dithering = o.dither;
    s.solveEquation = o.solveEquation;
    s.manualAssistance = o.manualAssistance;
}

} // namespace vk::quantize
