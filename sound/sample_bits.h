// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the hidden bits live in a sound: each payload bit is the least significant bit
// of the first byte of one sample unit (the whole 8-bit sample, or the low byte of a
// 16-bit little-endian one), at the unit the position generator draws next. Byte i of
// the payload takes draws 8i+1 ... 8i+8 for its bits 0 ... 7.

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/whole_percent.h"
#include "protect/lowest_bit.h"
#include "protect/position_slices.h"
#include "sound/sound_store.h"

namespace vk::sound {

// The largest payload in bytes: floor(N / 8) - 8, negative for fewer than 64 units.
inline std::int32_t HiddenCapacity(const SoundStore& store) {
    return static_cast<std::int32_t>(store.unitCount() / 8) - 8;
}

// The positions the generator is opened over: 8 * C, so the last 64 units never carry bits.
inline std::uint32_t CarrierPositions(std::int32_t capacity) {
    return capacity > 0 ? 8u * static_cast<std::uint32_t>(capacity) : 0u;
}

// Gives the sample unit whose first byte is at `low` the payload bit `bit`; matching
// moves a whole sample (8-bit ones are unsigned, wider ones signed). The one place
// where a bit is set, so another way of setting it replaces only this.
inline void PutSampleBit(LowestBitSetter& setter, std::uint8_t* low, std::uint32_t unit, unsigned bit) {
    if (setter.change() == BitChange::Overwrite) {
        *low = static_cast<std::uint8_t>((*low & 0xFE) | bit);
    } else if (unit == 1) {
        setter.setUnsigned(*low, bit);
    } else {
        setter.setSigned(low, unit, bit);
    }
}

// Positions: anything with std::uint32_t Next() (and, for speed, NextBlock).
// Report: void(int percent).
// Tells a report the percentage; a report that returns bool stops the walk with false.
template <class Report>
bool TellPercent(Report& report, int percent) {
    if constexpr (std::is_same_v<decltype(report(percent)), bool>) {
        return report(percent);
    } else {
        report(percent);
        return true;
    }
}

// threads: helpers beside the caller's thread that share a long run (CrewHelpersFor); the
// result is the same for any number. False when the report stopped it: then the
// samples are part written.
template <class Positions, class Report>
bool SpreadBits(std::span<std::uint8_t> samples, std::uint32_t unit, std::span<const std::uint8_t> payload,
                Positions& positions, Report&& report, BitChange change = BitChange::Overwrite, unsigned threads = 0) {
    const std::size_t total = 8 * payload.size();
    // Matching draws random directions: each thread has its own setter.
    std::vector<LowestBitSetter> setters(threads + 1, LowestBitSetter(change));
    WholePercent progress;
    std::uint8_t* const base = samples.data();
    return ForEachPositionSlice(
        positions, total, true, threads,
        [unit](std::uint32_t position) { return static_cast<std::size_t>(position) * unit; },
        [base](std::size_t offset) { return base + offset; },
        [&](unsigned helper, std::size_t offset, std::size_t bitIndex) {
            const unsigned bit = (payload[bitIndex / 8] >> (bitIndex % 8)) & 1u;
            PutSampleBit(setters[helper], base + offset, unit, bit);
        },
        [&](std::size_t done) {
            const auto percent = progress.Next(done / 8, payload.size());
            return !percent || TellPercent(report, *percent);
        });
}

template <class Positions, class Report>
void GatherBits(std::span<const std::uint8_t> samples, std::uint32_t unit, std::span<std::uint8_t> into,
                Positions& positions, Report&& report, unsigned threads = 0) {
    WholePercent progress;
    const std::uint8_t* const base = samples.data();
    ForEachPositionSlice(
        positions, 8 * into.size(), false, threads,
        [unit](std::uint32_t position) { return static_cast<std::size_t>(position) * unit; },
        [base](std::size_t offset) { return base + offset; },
        [&](unsigned, std::size_t offset, std::size_t bitIndex) {
            // A byte's eight bits are one thread's.
            std::uint8_t& byte = into[bitIndex / 8];
            const auto bit = static_cast<std::uint8_t>((base[offset] & 1u) << (bitIndex % 8));
            byte = bitIndex % 8 == 0 ? bit : static_cast<std::uint8_t>(byte | bit);
        },
        [&](std::size_t done) {
            if (const auto percent = progress.Next(done / 8, into.size())) {
                report(*percent);
            }
            return true;
        });
}

} // namespace vk::sound
