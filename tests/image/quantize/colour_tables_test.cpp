// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "image/quantize/colour_count.h"
#include "image/quantize/make_8bit.h"
#include "quantize_test_support.h"

namespace vk::quantize {
namespace {

using testing::Make24;
using testing::Rgb;

// Checks how distinct colours are counted and worded, and how a 24-bit picture becomes an 8-bit
// one. The pictures are generated from a function of x and y, so the number and order of their
// colours are known beforehand. Both counting and conversion are tested at their limits: 2000 for
// the count, 256 for the palette.
TEST(CountColours, CountsDistinctColoursAndStopsAtTheLimit) {
    struct Case {
        int distinct;
        int expected;
    };
    for (const Case c : {Case{1, 1}, Case{17, 17}, Case{1999, 1999}, Case{2000, 2000}, Case{2600, 2000}}) {
        auto p = Make24(100, 30, [&](int x, int y) {
            // The 3000 pixels outnumber even the 2600 colours, so each value of i occurs; its low
            // and high byte go into separate components to keep the colours distinct.
            const int i = (y * 100 + x) % c.distinct;
            return Rgb{static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 9};
        });
        EXPECT_EQ(CountColours(p), c.expected) << c.distinct;
    }
}

TEST(CountColours, TextNamesTheLimitAndTheFailure) {
    EXPECT_EQ(CountText(2000), ">=2000");
    EXPECT_EQ(CountText(-1), "too many");
    EXPECT_EQ(CountText(256), "256");
}

TEST(Make8BitPicture, HandsOutIndicesFromTheTopInScanOrder) {
    // Stored rows from the first (the bottom row), each left to right.
    const std::array<Rgb, 3> colours = {Rgb{1, 2, 3}, Rgb{200, 100, 50}, Rgb{9, 9, 9}};
    auto p = Make24(3, 2, [&](int x, int y) { return y == 1 ? colours[static_cast<std::size_t>(x)] : colours[2]; });
    auto eight = Make8BitPicture(p);
    ASSERT_TRUE(eight.has_value());
    EXPECT_EQ(eight->bitCount(), 8);
    EXPECT_EQ(eight->colourTableSize(), 256);
    EXPECT_EQ(eight->row(0)[0], 255);
    EXPECT_EQ(eight->row(0)[1], 254);
    EXPECT_EQ(eight->row(0)[2], 253);
    EXPECT_EQ(eight->row(1)[2], 253);
    // RgbQuad stores blue first, so red 200, green 100, blue 50 appears reversed.
    EXPECT_EQ(eight->colour(254), (dib::RgbQuad{50, 100, 200, 0}));
    // Three colours take 255 to 253, so 252 is the first unused entry and stays zero.
    EXPECT_EQ(eight->colour(252), dib::RgbQuad{});
    EXPECT_EQ(eight->colour(0), dib::RgbQuad{});
}

TEST(Make8BitPicture, RefusesMoreThan256Colours) {
    auto p = Make24(257, 1, [](int x, int) {
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), 0};
    });
    EXPECT_FALSE(Make8BitPicture(p).has_value());
    auto fits = Make24(256, 1, [](int x, int) { return Rgb{static_cast<std::uint8_t>(x), 0, 0}; });
    ASSERT_TRUE(Make8BitPicture(fits).has_value());
    // The 256th colour gets index 255 - 255 = 0, which fills the table completely.
    EXPECT_EQ(Make8BitPicture(fits)->row(0)[255], 0);
}

} // namespace
} // namespace vk::quantize
