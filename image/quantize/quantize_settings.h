#pragma once
// Between the [Quantize] settings record and the reduction's own options.

#include "image/quantize/reduction_options.h"
#include "shell/settings.h"

namespace vk::quantize {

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
    s.splitDimension = o.split == SplitDimension::LargestRgbRange ? QuantizeOptions::LARGEST_RGB
                                                                  : QuantizeOptions::LARGEST_LUMINOSITY;
    s.dithering = o.dither;
    s.solveEquation = o.solveEquation;
    s.manualAssistance = o.manualAssistance;
}

} // namespace vk::quantize
