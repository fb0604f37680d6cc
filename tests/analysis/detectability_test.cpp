// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The trial embeddings: overwriting is noticed early, matching late or never.

#include <gtest/gtest.h>

#include "analysis/detectability.h"
#include "tests/analysis/natural_carriers.h"

namespace vk::analysis {
namespace {

// Runs the same generated picture and sound through both kinds of bit change, Overwrite and Match,
// and bounds unnoticedShare for each: at most 0.1 for overwriting, at least 0.5 for matching. A
// second test covers a picture too small to judge.
TEST(Detectability, MatchingGoesUnnoticedFarLongerThanOverwriting) {
    const std::size_t w = 400, h = 300;
    const auto px = NaturalPicture(w, h, 21);
    const Detectability overwrite = PictureDetectability(px, w, h, w * 3, BitChange::Overwrite);
    const Detectability match = PictureDetectability(px, w, h, w * 3, BitChange::Match);
    EXPECT_LE(overwrite.unnoticedShare, 0.1);
    EXPECT_GE(match.unnoticedShare, 0.5);
    EXPECT_LT(overwrite.clean.headline().value(), 0.05);

    const auto pcm = NaturalSound(400000, 22);
    EXPECT_LE(SoundDetectability(pcm, 2, 2, BitChange::Overwrite).unnoticedShare, 0.1);
    EXPECT_GE(SoundDetectability(pcm, 2, 2, BitChange::Match).unnoticedShare, 0.5);
}

TEST(Detectability, NothingToJudgeLeavesNothingUnnoticed) {
    // A 4 x 4 picture of 3-byte pixels, 48 equal values in rows of 12. With no headline to go by,
    // the share must be 0, not 1.
    const std::vector<std::uint8_t> tiny(3 * 4 * 4, 77);
    const Detectability d = PictureDetectability(tiny, 4, 4, 12, BitChange::Match);
    EXPECT_FALSE(d.clean.headline());
    EXPECT_EQ(d.unnoticedShare, 0.0);
}

} // namespace
} // namespace vk::analysis
