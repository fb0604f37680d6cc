// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <algorithm>

#include "sound/wave_view.h"

namespace vk::sound {
namespace {

// Checks how a waveform view scrolls and draws against small sounds built in memory. A store is
// filled first, and its samples are recorded as the original before a test changes them, so a
// changed frame is a difference between the two. ResetWaveView then takes the scroll range and
// value ranges from that store, and the scroll and trace calls rely on them, so a view needs a new
// reset whenever it is given another store.
SoundStore MakeStore(const WaveFormat& format, std::vector<std::uint8_t> samples) {
    SoundStore store;
    store.format = format;
    // The length is taken before the move below, which leaves the parameter without its bytes.
    store.dataLength = static_cast<std::uint32_t>(samples.size());
    store.samples = std::move(samples);
    store.original.Record(store.samples, format.sampleUnit()); // what a hide does first
    store.soundLoaded = true;
    return store;
}

// An 8-bit mono sound whose frame k has value k % 256.
SoundStore Sawtooth(std::size_t frames) {
    std::vector<std::uint8_t> s(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        s[k] = static_cast<std::uint8_t>(k);
    }
    return MakeStore(WaveFormat::Pcm(1, 8000, 8), std::move(s));
}

TEST(WaveView, ScrollBarOnlyBeyondFourHundredFrames) {
    for (const auto& [frames, visible, max] :
         {std::tuple{400u, false, 0u}, std::tuple{401u, true, 1u}, std::tuple{2400u, true, 2000u}}) {
        SCOPED_TRACE(frames);
        SoundStore store = Sawtooth(frames);
        WaveView view;
        // A leftover offset shows that the reset returns the view to the start, even for a sound
        // too short to scroll.
        view.scrollOffset = 7;
        ResetWaveView(view, store);
        EXPECT_EQ(view.scrollBarVisible, visible);
        EXPECT_EQ(view.scrollOffset, 0u);
        if (visible) {
            EXPECT_EQ(view.scrollMax, max);
        }
        // Scroll keys do nothing without a scroll bar.
        EXPECT_EQ(ScrollWaveform(view, store, kLineStep, false).moved, visible);
    }
}

// The largest offset is the frame count minus 400, so 401 frames leave one step and 3000 leave
// 2600.
TEST(WaveView, LineAndPageStepsStopAtTheEnds) {
    SoundStore store = Sawtooth(401);
    WaveView view;
    ResetWaveView(view, store);
    auto e = ScrollWaveform(view, store, kLineStep, false);
    EXPECT_EQ(view.scrollOffset, 1u); // only one frame left to show
    // The picture shifts against the scroll direction, one pixel per frame.
    EXPECT_EQ(e.shiftPixels, -1);
    ASSERT_TRUE(e.eraseStrip);
    EXPECT_EQ(*e.eraseStrip, (PixelRect{3, 3, 5, 202}));
    EXPECT_EQ(ScrollBarPosition(view), 32000);

    e = ScrollWaveform(view, store, -kLineStep, false);
    EXPECT_EQ(view.scrollOffset, 0u);
    EXPECT_EQ(e.shiftPixels, 1);
    ASSERT_TRUE(e.eraseStrip);
    EXPECT_EQ(*e.eraseStrip, (PixelRect{3, 3, 7, 202}));
    EXPECT_EQ(ScrollBarPosition(view), 0);

    SoundStore longer = Sawtooth(3000);
    ResetWaveView(view, longer);
    ScrollWaveform(view, longer, kPageStep, false);
    ScrollWaveform(view, longer, kPageStep, false);
    EXPECT_EQ(view.scrollOffset, 800u);
    e = ScrollWaveform(view, longer, -kPageStep, false);
    EXPECT_EQ(view.scrollOffset, 400u);
    EXPECT_EQ(e.shiftPixels, 400);
    // Ten pages of 400 from offset 400 would reach 4400, so the offset has to be held at 2600.
    for (int i = 0; i < 10; ++i) {
        ScrollWaveform(view, longer, kPageStep, false);
    }
    EXPECT_EQ(view.scrollOffset, 2600u);
}

TEST(WaveView, ThumbMapsOntoTheFrameRange) {
    SoundStore store = Sawtooth(2400);
    WaveView view;
    ResetWaveView(view, store);
    // With true as the last argument the number is a thumb position from 0 to 32000, not a step:
    // 16000 * 2000 / 32000 gives frame 1000.
    const auto e = ScrollWaveform(view, store, 16000, true);
    EXPECT_TRUE(e.repaintTrace);
    EXPECT_EQ(view.scrollOffset, 1000u);
    EXPECT_EQ(ScrollBarPosition(view), 16000);
    ScrollWaveform(view, store, 32000, true);
    EXPECT_EQ(view.scrollOffset, 2000u);

    // Position 0 would be a real move from offset 2000, so only the cleared flag can explain the
    // refusal.
    store.soundLoaded = false;
    EXPECT_FALSE(ScrollWaveform(view, store, 0, true).moved);
}

TEST(WaveView, TraceFollowsTheOriginalAndMarksChangedFirstChannel) {
    SoundStore store = Sawtooth(1000); // values 0 ... 255, so min 0 and max 255
    store.samples[1] ^= 1;
    WaveView view;
    ResetWaveView(view, store);
    EXPECT_EQ(view.minSample, 0);
    EXPECT_EQ(view.maxSample, 255);
    auto trace = WaveTrace(view, store);
    ASSERT_EQ(trace.size(), 397u);
    EXPECT_EQ(trace[0], (TraceSegment{3, 201, 4, 201, false}));
    // Segment n ends at the height of frame n, counted from the offset: y = 201 - (value - min) *
    // 198 / (max - min) in whole numbers. Row 201 is the minimum and row 3 the maximum. Frame 1
    // has value 1, and 198 / 255 is 0, so it stays on the bottom row.
    EXPECT_EQ(trace[1], (TraceSegment{4, 201, 5, 201 - 198 / 255, true}));
    EXPECT_EQ(trace[255].y2, 3); // the largest value reaches the top row
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](auto& s) { return s.red; }), 1);

    // Near the end the trace stops at the last frame.
    view.scrollOffset = 900;
    EXPECT_EQ(WaveTrace(view, store).size(), 100u);
}

TEST(WaveView, ConstantOrRightOnlyChangesDrawNoRed) {
    SoundStore constant = MakeStore(WaveFormat::Pcm(1, 8000, 8), std::vector<std::uint8_t>(500, 128));
    WaveView view;
    ResetWaveView(view, constant);
    // With min equal to max there is no range to divide by, so no trace is drawn.
    EXPECT_TRUE(WaveTrace(view, constant).empty());

    // 16-bit stereo: frame = left low, left high, right low, right high.
    std::vector<std::uint8_t> s;
    for (int k = 0; k < 500; ++k) {
        // The left channel cycles from -3 to 3. Going through the unsigned type gives its two's
        // complement bytes, so -3 is stored as FD FF.
        const auto left = static_cast<std::uint16_t>(static_cast<std::int16_t>((k % 7) - 3));
        s.insert(s.end(), {static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(left >> 8), 0x10, 0x00});
    }
    SoundStore stereo = MakeStore(WaveFormat::Pcm(2, 8000, 16), s);
    for (std::size_t k = 0; k < 500; ++k) {
        // Offset 2 in each four-byte frame is the right channel's low byte, so every frame changes
        // while the left channel stays as recorded.
        stereo.samples[4 * k + 2] ^= 1;
    }
    ResetWaveView(view, stereo);
    EXPECT_EQ(view.minSample, -3);
    EXPECT_EQ(view.maxSample, 3);
    const auto trace = WaveTrace(view, stereo);
    // An empty trace would let the loop below pass without checking anything.
    ASSERT_FALSE(trace.empty());
    for (const auto& seg : trace) {
        EXPECT_FALSE(seg.red);
        EXPECT_GE(seg.y2, 3);
        EXPECT_LE(seg.y2, 201);
    }
    // Silence with noise around zero sits in the middle of its own range.
    EXPECT_EQ(trace[3].y2, 201 - (3 * 198) / 6); // value 0
}

// More channels and wider samples: the first channel read signed from three bytes, the
// second drawn on its own scale with its changed frames marked, the others not drawn.
TEST(WaveView, SecondChannelHasItsOwnTraceInWideManyChannelSounds) {
    const WaveFormat format = WaveFormat::Pcm(6, 48000, 24);
    std::vector<std::uint8_t> s;
    for (int k = 0; k < 300; ++k) {
        const std::int32_t first = (k % 2 == 0) ? -100000 : 100000;
        const std::int32_t second = k % 5;
        for (const std::int32_t v : {first, second, 7, 7, 7, 7}) {
            // The low three bytes hold the signed value, lowest first: -100000 becomes 60 79 FE.
            const auto u = static_cast<std::uint32_t>(v);
            s.insert(s.end(), {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16)});
        }
    }
    // The bytes are copied here, not moved, because the mono sound below is cut from the same
    // vector.
    SoundStore store = MakeStore(format, s);
    // A frame is 6 * 3 = 18 bytes and the second channel starts at byte 3, so this is byte 183.
    store.samples[18 * 10 + 3] ^= 1; // frame 10, second channel
    WaveView view;
    ResetWaveView(view, store);
    EXPECT_EQ(view.minSample, -100000);
    EXPECT_EQ(view.maxSample, 100000);
    EXPECT_EQ(view.secondMin, 0);
    EXPECT_EQ(view.secondMax, 4);
    // Frames and channels count from 0, so this reads 3 % 5 from the second channel.
    EXPECT_EQ(ChannelValue(format, store.originalCopy(), 3, 1), 3);
    const auto first = WaveTrace(view, store);
    const auto second = SecondChannelTrace(view, store);
    ASSERT_EQ(first.size(), 300u);
    ASSERT_EQ(second.size(), 300u);
    EXPECT_EQ(first[0].y2, 201);
    EXPECT_EQ(first[1].y2, 3);
    EXPECT_EQ(second[4].y2, 3); // the second channel's largest value
    for (std::size_t n = 0; n < second.size(); ++n) {
        EXPECT_EQ(second[n].red, n == 10) << n;
        EXPECT_FALSE(first[n].red);
    }
    const SoundStore mono =
        MakeStore(WaveFormat::Pcm(1, 8000, 8), std::vector<std::uint8_t>(s.begin(), s.begin() + 500));
    ResetWaveView(view, mono);
    EXPECT_TRUE(SecondChannelTrace(view, mono).empty());
}

} // namespace
} // namespace vk::sound
