// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The display-colour warnings appear only on palette displays.
#include "image/app/display_colours.h"

#include <gtest/gtest.h>

namespace {

using namespace vk::image;

// The expected value is the number of colours the display can show, 2 to the power of its bits: 4
// bits give 16 and 1 bit gives 2. From 8 bits up there is no value.
TEST(DisplayColours, StartupQuestionOnlyBelow256Colours) {
    EXPECT_EQ(StartupColourWarning({4}), 16);
    EXPECT_EQ(StartupColourWarning({1}), 2);
    EXPECT_FALSE(StartupColourWarning({8}).has_value());
    EXPECT_FALSE(StartupColourWarning({24}).has_value());
    EXPECT_FALSE(StartupColourWarning({32}).has_value());
}

TEST(DisplayColours, PaletteWarningWhenThePictureHasMoreColoursThanThePalette) {
    struct Case {
        int displayBits, tableSize;
        bool warned;
    };
    // A 4-bit palette holds 16 entries, so a table of 256 warns and one of 16 fits. Table size 0
    // warns at 8 bits, but not at 24.
    for (const Case c : {Case{8, 0, true}, Case{8, 256, false}, Case{4, 256, true}, Case{4, 16, false},
                         Case{24, 0, false}, Case{32, 256, false}}) {
        EXPECT_EQ(PaletteWarningNeeded({c.displayBits}, c.tableSize), c.warned)
            << c.displayBits << " bits, table " << c.tableSize;
    }
}

} // namespace
