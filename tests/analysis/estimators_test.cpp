// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The estimators against pictures and sounds with a known share of positions
// overwritten (or moved by one) at random.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis/carrier_analysis.h"
#include "analysis/chi_square_attack.h"
#include "tests/analysis/natural_carriers.h"

namespace vk::analysis {
namespace {

TEST(Estimators, ReadTheOverwrittenShareOfAPicture) {
    const std::size_t w = 600, h = 400;
    for (const double share : {0.0, 0.1, 0.25, 0.5, 0.9}) {
        auto px = NaturalPicture(w, h, 1);
        // The share counts the values chosen, not those changed: a random bit equals the old one
        // half the time, so at 0.5 about a quarter of the bytes differ.
        Embed(px, 1, share, Change::Overwrite, 2);
        const CarrierEstimate e = AnalyseColourBytes(px, w, h, w * 3, 3);
        // Stops the test here, because reading an empty optional below would be undefined.
        ASSERT_TRUE(e.rs && e.spa) << share;
        EXPECT_NEAR(*e.rs, share, 0.06) << "RS at " << share;
        EXPECT_NEAR(*e.spa, share, 0.06) << "SPA at " << share;
        ASSERT_EQ(e.channels.size(), 3u);
        EXPECT_EQ(e.channels[2].name, "red");
        EXPECT_EQ(e.positions, w * h * 3);
    }
}

TEST(Estimators, MatchingHidesFromRsAndSpa) {
    const std::size_t w = 600, h = 400;
    auto px = NaturalPicture(w, h, 3);
    Embed(px, 1, 0.5, Change::Match, 4);
    const CarrierEstimate e = AnalyseColourBytes(px, w, h, w * 3, 3);
    ASSERT_TRUE(e.headline());
    EXPECT_LT(*e.headline(), 0.1);
}

TEST(Estimators, AlphaIsNotAColourByte) {
    const std::size_t w = 300, h = 200;
    const auto rgb = NaturalPicture(w, h, 5);
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < w * h; ++i) {
        // i * 7 wraps at 256, so alpha varies between pixels. If it were counted, positions would
        // be 240000 instead of 180000.
        rgba.insert(rgba.end(), {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], static_cast<std::uint8_t>(i * 7)});
    }
    const CarrierEstimate three = AnalyseColourBytes(rgb, w, h, w * 3, 3);
    const CarrierEstimate four = AnalyseColourBytes(rgba, w, h, w * 4, 4);
    EXPECT_EQ(three.positions, four.positions);
    EXPECT_DOUBLE_EQ(three.spa.value(), four.spa.value());
}

TEST(Estimators, ReadTheOverwrittenShareOfASound) {
    const std::size_t frames = 200000;
    for (const double share : {0.0, 0.25, 0.5}) {
        auto pcm = NaturalSound(frames, 7);
        // Step 2 visits the low byte of each 16-bit sample; step 1 would also flip high bytes and
        // move samples by 256.
        Embed(pcm, 2, share, Change::Overwrite, 8);
        const CarrierEstimate e = AnalysePcm(pcm, 2, 2);
        ASSERT_TRUE(e.spa) << share;
        EXPECT_NEAR(*e.spa, share, 0.06) << share;
        EXPECT_FALSE(e.rs);
        ASSERT_EQ(e.channels.size(), 2u);
        EXPECT_EQ(e.channels[0].name, "left");
    }
}

TEST(Estimators, ChiSquareSeesOnlyAFullyOverwrittenCarrier) {
    const std::size_t w = 600, h = 400;
    auto clean = NaturalPicture(w, h, 9);
    auto full = clean;
    // At share 1.0 every byte gets a random bit, which evens out the counts of values that differ
    // in the lowest bit alone.
    Embed(full, 1, 1.0, Change::Overwrite, 10);
    EXPECT_LT(AnalyseColourBytes(clean, w, h, w * 3, 3).chiSquare.value(), 0.05);
    EXPECT_GT(AnalyseColourBytes(full, w, h, w * 3, 3).chiSquare.value(), 0.5);
}

TEST(Estimators, LoudNoiseGivesNoEstimateRatherThanANoisyOne) {
    // Neighbours thousands apart carry no trace of their lowest bits.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> loud(-20000, 20000);
    std::vector<std::uint8_t> pcm(2 * 200000);
    for (std::size_t i = 0; i < pcm.size(); i += 2) {
        // The conversion keeps the bit pattern, and the low byte is stored first: -20000 becomes
        // 0xB1E0, written as E0 B1.
        const auto v = static_cast<std::uint16_t>(loud(rng));
        pcm[i] = static_cast<std::uint8_t>(v);
        pcm[i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    EXPECT_FALSE(AnalysePcm(pcm, 2, 1).spa);
}

TEST(Estimators, TooLittleToJudgeGivesNoEstimate) {
    const std::vector<std::uint8_t> flat(3 * 4 * 4, 100);
    const CarrierEstimate e = AnalyseColourBytes(flat, 4, 4, 12, 3);
    EXPECT_FALSE(e.headline());
    EXPECT_FALSE(AnalysePcm({}, 2, 2).spa);
}

TEST(Estimators, UpperGammaMatchesKnownChiSquareTails) {
    // Chi-square upper tails: Q(k/2, x/2).
    EXPECT_NEAR(UpperGammaQ(0.5, 3.841 / 2), 0.05, 1e-3);    // 1 degree of freedom
    EXPECT_NEAR(UpperGammaQ(5.0, 18.307 / 2), 0.05, 1e-3);   // 10 degrees
    EXPECT_NEAR(UpperGammaQ(50.0, 124.342 / 2), 0.05, 1e-3); // 100 degrees
    // The whole distribution lies above zero, so the tail is exactly 1.
    EXPECT_DOUBLE_EQ(UpperGammaQ(3.0, 0.0), 1.0);
}

} // namespace
} // namespace vk::analysis
