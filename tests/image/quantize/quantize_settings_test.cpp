// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "image/quantize/quantize_settings.h"

namespace vk::quantize {
namespace {

// Every [Quantize] record survives the trip through the reduction's options, and
// the split words mean the same on both sides (1 is the RGB rule).
TEST(QuantizeSettings, EveryRecordMapsBothWays) {
    for (int rep = 0; rep < 3; ++rep) {
        for (int split = 0; split < 2; ++split) {
            for (int flags = 0; flags < 8; ++flags) {
                QuantizeOptions s;
                s.representative = static_cast<QuantizeOptions::Representative>(rep);
                s.splitDimension = static_cast<QuantizeOptions::SplitDimension>(split);
                s.dithering = (flags & 1) != 0;
                s.solveEquation = (flags & 2) != 0;
                s.manualAssistance = (flags & 4) != 0;
                const ReductionOptions o = FromSettings(s);
                EXPECT_EQ(static_cast<int>(o.representative), rep);
                EXPECT_EQ(o.split == SplitDimension::LargestRgbRange, split == QuantizeOptions::LARGEST_RGB);
                EXPECT_EQ(o.dither, s.dithering);
                EXPECT_EQ(o.solveEquation, s.solveEquation);
                EXPECT_EQ(o.manualAssistance, s.manualAssistance);
                QuantizeOptions back;
                StoreInSettings(o, back);
                EXPECT_EQ(back, s);
            }
        }
    }
}

} // namespace
} // namespace vk::quantize
