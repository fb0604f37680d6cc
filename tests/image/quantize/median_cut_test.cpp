// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "image/quantize/median_cut.h"
#include "quantize_test_support.h"

namespace vk::quantize {
namespace {

using testing::Colours24;
using testing::Make24;
using testing::Pixel24;
using testing::Rgb;

// Tests MedianCut on small pictures whose new colours can be worked out by hand, then on larger
// ones for its limits, dithering and progress texts. MedianCut changes the pixels in place through
// the rows handed to it, so each test looks at the picture itself afterwards and needs a fresh one
// for every call. The rows only point into the picture, which must therefore outlive the call.
// Most exact colour checks run without dithering, while the dithering tests compare averages or
// whole pictures made with chosen seeds.
PixelRows RowsOf(dib::Picture& p) {
    return {p.pixels(), p.width(), p.height(), p.stride()};
}

// Dithering is off, so the expected colours follow from the boxes alone.
ReductionOptions Plain(Representative r = Representative::CentreOfBox,
                       SplitDimension s = SplitDimension::LargestRgbRange) {
    ReductionOptions o;
    o.representative = r;
    o.split = s;
    o.dither = false;
    return o;
}

// Pixels given as a list of (colour, how many).
dib::Picture FromCounts(const std::vector<std::pair<Rgb, int>>& counts) {
    std::vector<Rgb> pixels;
    for (const auto& [c, n] : counts) {
        // Pixels keep the order of the list, so tests can find them by x: counts of 6, 1, 1, 1 put
        // the third colour at x = 7.
        pixels.insert(pixels.end(), static_cast<std::size_t>(n), c);
    }
    return Make24(static_cast<std::int32_t>(pixels.size()), 1,
                  [&](int x, int) { return pixels[static_cast<std::size_t>(x)]; });
}

TEST(MedianCut, RepresentativeColourOfOneBox) {
    struct Case {
        Representative kind;
        Rgb expected;
    };
    // Three pixels of red 10, one of red 14: centre 12, colours' average 12, pixels' average 11.
    // With red 13 instead: centre (10+13) div 2 = 11.
    for (const Case c :
         {Case{Representative::CentreOfBox, {12, 0, 0}}, Case{Representative::AverageOfColours, {12, 0, 0}},
          Case{Representative::AverageOfPixels, {11, 0, 0}}}) {
        // A target of 1 leaves the single box uncut, so only the choice of representative matters:
        // for the average of pixels, (3 * 10 + 14) / 4 = 11.
        auto p = FromCounts({{{10, 0, 0}, 3}, {{14, 0, 0}, 1}});
        ASSERT_TRUE(MedianCut(RowsOf(p), 1, Plain(c.kind), 0).ok());
        EXPECT_EQ(Colours24(p), (std::set<std::uint32_t>{ColourKey(c.expected[0], 0, 0)}));
    }
    auto p = FromCounts({{{10, 0, 0}, 1}, {{13, 0, 0}, 1}});
    ASSERT_TRUE(MedianCut(RowsOf(p), 1, Plain(), 0).ok());
    EXPECT_EQ(Pixel24(p, 0, 0), (Rgb{11, 0, 0}));
}

TEST(MedianCut, SplitRuleChoosesTheDimension) {
    // Red spans 100, green 60: the plain rule cuts red, the luminosity rule
    // (29.9 against 35.2) cuts green.
    const std::vector<std::pair<Rgb, int>> corners = {
        {{0, 0, 0}, 1}, {{100, 0, 0}, 1}, {{0, 60, 0}, 1}, {{100, 60, 0}, 1}};
    auto rgb = FromCounts(corners);
    ASSERT_TRUE(MedianCut(RowsOf(rgb), 2, Plain(), 0).ok());
    // Cutting red leaves two boxes at red 0 and 100, each still spanning green 0 to 60, whose
    // centre is 30.
    EXPECT_EQ(Colours24(rgb), (std::set<std::uint32_t>{ColourKey(0, 30, 0), ColourKey(100, 30, 0)}));
    auto lum = FromCounts(corners);
    ASSERT_TRUE(
        MedianCut(RowsOf(lum), 2, Plain(Representative::CentreOfBox, SplitDimension::LargestLuminosityRange), 0).ok());
    // Cutting green does the reverse: red still spans 0 to 100 in both boxes and is centred at 50.
    EXPECT_EQ(Colours24(lum), (std::set<std::uint32_t>{ColourKey(50, 0, 0), ColourKey(50, 60, 0)}));
}

TEST(MedianCut, CutsAtTheMedianPixelAndSplitsTheMostPopulousBoxFirst) {
    // 6 pixels of red 0, 1 of red 50, 1 of 60, 1 of 200: half is 4, so the first
    // box keeps red 0 alone; the second box (3 pixels) is split next, at 50 | 60, 200.
    auto p = FromCounts({{{0, 0, 0}, 6}, {{50, 0, 0}, 1}, {{60, 0, 0}, 1}, {{200, 0, 0}, 1}});
    ASSERT_TRUE(MedianCut(RowsOf(p), 3, Plain(Representative::AverageOfPixels), 0).ok());
    // The last box averages (60 + 200) / 2 = 130. Its pixel of red 60 is 70 away from that but
    // only 10 away from 50, so it is mapped to the other box's colour.
    EXPECT_EQ(Colours24(p), (std::set<std::uint32_t>{ColourKey(0, 0, 0), ColourKey(50, 0, 0), ColourKey(130, 0, 0)}));
    // Pixels take the nearest chosen colour, whichever box they came from.
    EXPECT_EQ(Pixel24(p, 7, 0), (Rgb{50, 0, 0}));
    EXPECT_EQ(Pixel24(p, 8, 0), (Rgb{130, 0, 0}));
}

TEST(MedianCut, KeepsEveryColourWhenTheTargetIsNotBelowTheirNumber) {
    // Gives 20 * 10 = 200 distinct colours, fewer than the target of 256. The largest components
    // are 19 * 12 = 228 and 9 * 20 = 180, so none wraps around and merges two colours.
    auto p = Make24(20, 10, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x * 12), static_cast<std::uint8_t>(y * 20), 7};
    });
    const auto before = Colours24(p);
    ASSERT_TRUE(MedianCut(RowsOf(p), 256, Plain(), 0).ok());
    EXPECT_EQ(Colours24(p), before);
}

TEST(MedianCut, NeverLeavesMoreColoursThanTheTarget) {
    auto source = testing::MakePalettePicture(64, 48, 256);
    for (bool dither : {false, true}) {
        for (int target : {1, 2, 33, 100, 255}) {
            // Converted anew for each round, since the previous cut has already reduced its own
            // copy.
            auto p = *dib::ConvertPictureDepth(source, 24, 0);
            ReductionOptions o;
            o.dither = dither;
            ASSERT_TRUE(MedianCut(RowsOf(p), target, o, 42).ok());
            EXPECT_LE(Colours24(p).size(), static_cast<std::size_t>(target)) << dither << " " << target;
        }
    }
}

TEST(MedianCut, RefusesPicturesOfMoreThan256Colours) {
    // The high byte of x goes into green, so x = 256 gives (0, 1, 0) and not the colour of x = 0
    // again; all 300 pixels differ.
    auto p = Make24(300, 1, [](int x, int) {
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), 0};
    });
    EXPECT_EQ(MedianCut(RowsOf(p), 16, Plain(), 0).error(), QuantizeError::TooManyColours);
}

TEST(MedianCut, DitheringKeepsTheAverageColourOfAnArea) {
    // A grey ramp cut to two greys (63 and 191): plain mapping makes two bands, the
    // diffused error keeps each stretch of columns between them close to its grey.
    const auto ramp = [](int x, int) {
        const auto g = static_cast<std::uint8_t>(x);
        return Rgb{g, g, g};
    };
    // The cut falls between 127 and 128, and the centres are (0 + 127) div 2 = 63 and (128 + 255)
    // div 2 = 191.
    auto plain = Make24(256, 64, ramp);
    auto dithered = Make24(256, 64, ramp);
    ASSERT_TRUE(MedianCut(RowsOf(plain), 2, Plain(Representative::CentreOfBox), 1).ok());
    ReductionOptions o = Plain(Representative::CentreOfBox);
    o.dither = true;
    ASSERT_TRUE(MedianCut(RowsOf(dithered), 2, o, 1).ok());
    double plainError = 0;
    double ditherError = 0;
    int windows = 0;
    // Seven windows of 16 columns, from x - 8 to x + 7, cover columns 72 to 183. They all lie
    // between the two greys, where a mixture of both can reach the true average.
    for (int x = 80; x <= 176; x += 16, ++windows) {
        double plainSum = 0;
        double ditherSum = 0;
        for (int dx = 0; dx < 16; ++dx) {
            for (int y = 0; y < 64; ++y) {
                plainSum += Pixel24(plain, x + dx - 8, y)[0];
                ditherSum += Pixel24(dithered, x + dx - 8, y)[0];
            }
        }
        // The mean of the columns x - 8 to x + 7, which is also their mean grey: 79.5 for columns
        // 72 to 87. Plain mapping turns that whole window into 63, an error of 16.5.
        const double truth = x - 0.5;
        plainError += std::abs(plainSum / (16 * 64) - truth);
        ditherError += std::abs(ditherSum / (16 * 64) - truth);
    }
    EXPECT_LT(ditherError, plainError / 3);
    EXPECT_LT(ditherError / windows, 4.0); // on average within a few steps of the true grey
}

TEST(MedianCut, DitheringDependsOnlyOnTheSeed) {
    auto source = testing::MakePalettePicture(40, 30, 200);
    ReductionOptions o;
    o.dither = true;
    auto a = *dib::ConvertPictureDepth(source, 24, 0);
    auto b = *dib::ConvertPictureDepth(source, 24, 0);
    auto c = *dib::ConvertPictureDepth(source, 24, 0);
    // Three equal copies with seeds 7, 7 and 8: the first two must match byte for byte, the third
    // must differ.
    ASSERT_TRUE(MedianCut(RowsOf(a), 50, o, 7).ok());
    ASSERT_TRUE(MedianCut(RowsOf(b), 50, o, 7).ok());
    ASSERT_TRUE(MedianCut(RowsOf(c), 50, o, 8).ok());
    EXPECT_TRUE(std::equal(a.block().begin(), a.block().end(), b.block().begin()));
    EXPECT_FALSE(std::equal(a.block().begin(), a.block().end(), c.block().begin()));
}

TEST(MedianCut, ReportsItsStepsAndRowPercentages) {
    // 4 values of red times 50 of green make 200 colours, within the limit of 256 that MedianCut
    // accepts.
    auto p = Make24(4, 200, [](int x, int y) {
        return Rgb{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y % 50), 0};
    });
    std::vector<std::string> texts;
    ASSERT_TRUE(MedianCut(RowsOf(p), 8, Plain(), 0, [&](std::string_view s) { texts.emplace_back(s); }).ok());
    // Two step texts, then one text per percent. With 200 rows each percent stands for two rows,
    // and the last row, 199 of 200, is still at 99%.
    ASSERT_EQ(texts.size(), 2u + 100u);
    EXPECT_EQ(texts[0], "creating colour histogram...");
    EXPECT_EQ(texts[1], "choosing new colours...");
    EXPECT_EQ(texts[2], "mapping pixels to new colours: 0%");
    EXPECT_EQ(texts.back(), "mapping pixels to new colours: 99%");
}

} // namespace
} // namespace vk::quantize
