// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The waveform box: a 400 x 200 trace of the first channel of the sound as read,
// one frame per pixel column, red where the hide changed that frame's first sample,
// and a horizontal scroll bar with a logical range of 0 ... 32000 below it.
// Everything here is geometry and arithmetic; the window only paints what it gives.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sound/sound_store.h"

namespace vk::sound {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded
    bool operator==(const PixelRect&) const = default;
};

inline constexpr PixelRect kWaveBox{2, 2, 402, 202};
inline constexpr PixelRect kTraceArea{3, 3, 400, 200};
// What a scroll moves and repaints: the trace area plus the two rows the lowest
// samples are drawn on, so they never go stale.
inline constexpr PixelRect kTraceScrollArea{3, 3, 400, 202};
inline constexpr int kScrollBarId = 10000;
inline constexpr int kScrollBarLeft = 2;
inline constexpr int kScrollBarTop = 204;
inline constexpr int kScrollBarWidth = 400;
inline constexpr int kScrollRange = 32000;
inline constexpr std::uint32_t kVisibleFrames = 400;
inline constexpr int kTraceColumns = 397;

struct WaveView {
    std::uint32_t scrollOffset = 0;
    std::int32_t minSample = 0;
    std::int32_t maxSample = 0;
    std::uint32_t scrollMin = 0;
    std::uint32_t scrollMax = 0;
    bool scrollBarVisible = false;
    // The second channel's range, for its own trace under the first (0 and 0 for mono).
    std::int32_t secondMin = 0;
    std::int32_t secondMax = 0;
};

// The value of the first channel of frame k: 0 ... 255 for 8 bits, signed for wider samples.
std::int32_t FirstChannelValue(const WaveFormat& format, std::span<const std::uint8_t> samples, std::uint32_t frame);

// The value of channel c of frame k, read as FirstChannelValue reads the first.
std::int32_t ChannelValue(const WaveFormat& format, std::span<const std::uint8_t> samples, std::uint32_t frame,
                          std::uint32_t channel);

// After a sound was read: scroll bar shown when there are more than 400 frames, offset 0,
// the first channel's range.
void ResetWaveView(WaveView& view, const SoundStore& store);

// The control's position for the current offset.
int ScrollBarPosition(const WaveView& view);

struct TraceSegment {
    int x1, y1, x2, y2; // end point excluded, as in a polyline
    bool red;
    bool operator==(const TraceSegment&) const = default;
};

// The segments of the trace at the current offset; none for an empty or constant sound.
std::vector<TraceSegment> WaveTrace(const WaveView& view, const SoundStore& store);

// The second channel's trace, drawn under the first in the same columns and scaled to
// its own range; none for a mono sound or a constant second channel. `red` marks the
// frames whose second-channel sample the hide changed.
std::vector<TraceSegment> SecondChannelTrace(const WaveView& view, const SoundStore& store);

struct ScrollEffect {
    bool moved = false;                  // nothing to do when false
    bool repaintTrace = false;           // thumb: redraw the trace area whole
    int shiftPixels = 0;                 // move the trace area contents by this (right when positive)
    std::optional<PixelRect> eraseStrip; // also repaint this: the left edge, wider towards the start
};

// One scroll request: a step in frames, or the thumb position when thumb is set.
ScrollEffect ScrollWaveform(WaveView& view, const SoundStore& store, int amount, bool thumb);

// Scroll requests as steps in frames.
inline constexpr int kLineStep = 2;
inline constexpr int kPageStep = 400;

} // namespace vk::sound
