// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "image/quantize/colour_count.h"
#include "image/quantize/colour_reduction.h"
#include "quantize_test_support.h"

namespace vk::quantize {
namespace {

using testing::FakeEmbed;
using testing::MakePalettePicture;

struct Bar {
    int lo, hi;
    std::optional<int> q;
    int p;
    bool operator==(const Bar&) const = default;
};

class RecordingView : public ReductionView {
public:
    // The view is handed a string_view, which does not own its characters, so the text is copied
    // into a string that can be compared after the reduction has ended.
    void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
    void DrawBar(int lo, int hi, std::optional<int> q, int p) override { bars.push_back({lo, hi, q, p}); }
    void ShowOriginalCount(const std::string& t) override { original.push_back(t); }
    void ShowReducedCount(const std::string& t) override { reduced.push_back(t); }
    void ShowHiddenCount(const std::string& t) override { hidden.push_back(t); }
    // Replays the queued answers in order. Once the queue is empty it accepts the proposal, so a
    // search that asks more often than the test planned still runs to its end.
    unsigned AskCount(int proposed) override {
        asked.push_back(proposed);
        if (answers.empty()) {
            return static_cast<unsigned>(proposed);
        }
        const unsigned a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> statuses, original, reduced, hidden;
    std::vector<Bar> bars;
    std::vector<int> asked;
    std::deque<unsigned> answers;
};

// The returned function always reports success, so a trial run with it can only be rejected for
// its colour count. The counter is kept as a pointer and must outlive the function.
EmbedFn Embedding(std::uint32_t bits, int* calls = nullptr) {
    return [bits, calls](dib::Picture& p) {
        if (calls != nullptr) {
            ++*calls;
        }
        FakeEmbed(p, bits);
        return true;
    };
}

// The counter lives inside the lambda, hence mutable: the seeds are 1, 2, 3 and so on, which makes
// dithered runs repeatable.
SeedFn CountingSeeds() {
    return [n = 0u]() mutable { return ++n; };
}

// The checks every reduced result must pass.
void ExpectUsable(const ReductionOutcome& out, const dib::Picture& original) {
    // A failed ASSERT leaves only this helper, and the calling test carries on after it.
    ASSERT_EQ(out.picture.bitCount(), 8);
    ASSERT_EQ(out.picture.colourTableSize(), 256);
    EXPECT_EQ(out.picture.width(), original.width());
    EXPECT_EQ(out.picture.height(), original.height());
    EXPECT_LE(out.finalColours, 256);
    // Used entries run from 255 downward without gaps.
    std::set<int> used;
    for (std::int32_t y = 0; y < out.picture.height(); ++y) {
        for (std::int32_t x = 0; x < out.picture.width(); ++x) {
            used.insert(out.picture.row(y)[static_cast<std::size_t>(x)]);
        }
    }
    EXPECT_EQ(*used.rbegin(), 255);
    // With three used entries the lowest must be 256 - 3 = 253. Together with the highest being
    // 255 this rules out gaps, since three different indices then have to fill 253 to 255.
    EXPECT_EQ(*used.begin(), 256 - static_cast<int>(used.size()));
    EXPECT_EQ(static_cast<int>(used.size()), out.finalColours);
}

TEST(ReduceColours, AFewColoursNeedNoReduction) {
    const auto original = MakePalettePicture(40, 30, 16);
    RecordingView view;
    int embeds = 0;
    auto out = ReduceColours(original, ReductionOptions{}, Embedding(2000, &embeds), view, CountingSeeds());
    ASSERT_TRUE(out.ok());
    ExpectUsable(*out, original);
    EXPECT_EQ(embeds, 1);
    EXPECT_EQ(view.original, (std::vector<std::string>{"16"}));
    EXPECT_EQ(view.reduced, (std::vector<std::string>{"16"}));
    EXPECT_TRUE(view.hidden.empty());
    // The picture has fewer colours than the 32 at which the search otherwise begins, so lo is 16
    // as well.
    EXPECT_EQ(view.bars, (std::vector<Bar>{{16, 256, 16, 16}}));
    // 128 allows eight final colours for each of the 16; the next check shows that embedding
    // really added some.
    EXPECT_LE(out->finalColours, 128);
    EXPECT_GT(out->finalColours, 16);
}

TEST(ReduceColours, ASmallPayloadKeepsEveryColour) {
    const auto original = MakePalettePicture(64, 48, 200);
    RecordingView view;
    auto out = ReduceColours(original, ReductionOptions{}, Embedding(8), view, CountingSeeds());
    ASSERT_TRUE(out.ok());
    ExpectUsable(*out, original);
    EXPECT_EQ(out->chosenColours, 200);
    EXPECT_EQ(out->trials, 2); // the first trial, then the final pass
    EXPECT_GE(out->finalColours, 200);
    // The first bar has no q yet. When all 200 colours turn out to fit, lo rises to 200 and the
    // last bar shows that count.
    EXPECT_EQ(view.bars.front(), (Bar{32, 256, std::nullopt, 200}));
    EXPECT_EQ(view.bars.back(), (Bar{200, 256, 200, 200}));
}

TEST(ReduceColours, HalvingFindsACountThatFitsWhileTheNextHigherDoesNot) {
    const auto original = MakePalettePicture(64, 48, 256);
    for (bool dither : {false, true}) {
        RecordingView view;
        ReductionOptions options;
        options.dither = dither;
        // 64 * 48 pixels with three components each make 9216 values; half of that, 4608 bits, is
        // too much for 256 colours but not for some lower count.
        auto out = ReduceColours(original, options, Embedding(64 * 48 * 3 / 2), view, CountingSeeds());
        ASSERT_TRUE(out.ok());
        ExpectUsable(*out, original);
        EXPECT_GT(out->chosenColours, 32);
        EXPECT_LT(out->chosenColours, 256);
        // lo and hi close in: the last bar before the final pass has hi = lo + 1.
        const Bar last = view.bars.back();
        EXPECT_EQ(last.hi, last.lo + 1) << dither;
        EXPECT_EQ(last.q, last.lo);
        // Halving the gap of 256 - 32 = 224 down to 1 takes at most eight trials; the first trial
        // and the final pass make ten.
        EXPECT_LE(out->trials, 10);
        EXPECT_EQ(view.reduced.back(), std::to_string(out->chosenColours));
    }
}

TEST(ReduceColours, TheFinalDitheredPassNeverGivesMoreThan256Colours) {
    // A fresh seed for every pass: the final one repeats the seed that fitted.
    const auto original = MakePalettePicture(50, 40, 256);
    ReductionOptions options;
    options.dither = true;
    for (std::uint32_t run = 0; run < 4; ++run) {
        RecordingView view;
        // Each run starts its seeds elsewhere: run 0 begins with 7919, run 1 with 8919.
        auto out = ReduceColours(original, options, Embedding(50 * 40 * 2), view,
                                 [n = run * 1000u]() mutable { return n += 7919; });
        ASSERT_TRUE(out.ok());
        ExpectUsable(*out, original);
    }
}

TEST(ReduceColours, ManualAssistanceAsksFromTheSecondTrialAndLimitsTheAnswer) {
    const auto original = MakePalettePicture(64, 48, 256);
    RecordingView view;
    ReductionOptions options;
    options.dither = false;
    options.manualAssistance = true;
    view.answers = {0, 5000}; // not a number, then far too many
    auto out = ReduceColours(original, options, Embedding(64 * 48 * 3 / 2), view, CountingSeeds());
    ASSERT_TRUE(out.ok());
    ASSERT_GE(view.asked.size(), 2u);
    EXPECT_EQ(view.asked[0], 32 + (256 - 32) / 2); // the halving proposal after the first trial failed
    // 0 became lo + 1 = 33, and 5000 then hi - 1.
    EXPECT_EQ(view.reduced[1], "256");
    EXPECT_EQ(view.reduced[2], "33");
    ExpectUsable(*out, original);
}

TEST(ReduceColours, FailuresOfTheEmbeddingEndTheReduction) {
    const auto original = MakePalettePicture(20, 20, 100);
    RecordingView view;
    auto out = ReduceColours(
        original, ReductionOptions{}, [](dib::Picture&) { return false; }, view, CountingSeeds());
    ASSERT_FALSE(out.ok());
    // A failed embedding has its own error and is not taken for a count that does not fit.
    EXPECT_EQ(out.error(), ReduceError::EmbedFailed);
}

TEST(EstimateCount, FollowsTheLineAndFallsBackWhenItIsFlat) {
    struct Case {
        // Two earlier trials, each a chosen count q with the number of colours n it led to, and
        // the bounds, both of which the estimate must stay strictly between.
        int q1, n1, q2, n2, lo, hi;
        std::optional<int> expected;
    };
    // The line through both trials is solved for 256 colours. In the first case m = (600 - 400) /
    // (256 - 144) and c = 600 - 256m, so q = (256 - c) / m. Without a usable slope, or without a
    // whole number between the bounds, the result is empty.
    const Case cases[] = {
        {256, 600, 144, 400, 32, 144, 63},           // m = 1.786, c = 142.9: q = 63.4, truncated
        {256, 600, 144, 400, 100, 144, 101},         // below lo: limited to lo + 1
        {256, 300, 144, 200, 32, 144, 143},          // q = 206.7, beyond hi: limited to hi - 1
        {256, 400, 144, 400, 32, 144, std::nullopt}, // equal counts: halving
        {144, 400, 144, 380, 32, 144, std::nullopt}, // the same count twice
        {100, 300, 90, 280, 89, 90, std::nullopt},   // nothing left between the bounds
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EstimateCount(c.q1, c.n1, c.q2, c.n2, c.lo, c.hi), c.expected) << c.q1 << " " << c.q2 << " " << c.lo;
    }
}

} // namespace
} // namespace vk::quantize
