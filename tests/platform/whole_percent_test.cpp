// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Progress in whole percentages: each value once, from 0 on (or from the value
// given as already told).

#include "platform/whole_percent.h"

#include <gtest/gtest.h>

#include <vector>

namespace vk {
namespace {

TEST(WholePercent, ReportsEachWholePercentOnce) {
    WholePercent progress;
    std::vector<int> shown;
    for (std::uint64_t i = 0; i < 1008; ++i) {
        if (const auto p = progress.Next(i, 1008)) {
            shown.push_back(*p);
        }
    }
    ASSERT_EQ(shown.size(), 100u);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 99);
}

TEST(WholePercent, AValueGivenAsToldIsNotToldAgain) {
    WholePercent progress(0);
    EXPECT_EQ(progress.Next(0), std::nullopt);
    EXPECT_EQ(progress.Next(1), 1);
    EXPECT_EQ(progress.Next(1), std::nullopt);
}

} // namespace
} // namespace vk
