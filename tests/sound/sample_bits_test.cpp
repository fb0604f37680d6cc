// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <numeric>

#include "protect/position_generator.h"
#include "sound/sample_bits.h"

namespace vk::sound {
namespace {

// Positions handed out in a fixed order, as the generator would.
struct ListedPositions {
    std::vector<std::uint32_t> order;
    std::size_t next = 0;
    // at() throws once more positions are drawn than were listed, so a walk that takes one too
    // many fails the test. Setting next back to 0 replays the same order.
    std::uint32_t Next() { return order.at(next++); }
};

TEST(HiddenCapacity, IsUnitsOverEightLessEight) {
    struct Case {
        std::uint16_t channels, bits;
        std::uint32_t bytes;
        std::int32_t capacity;
    };
    // The second case has 1764000 / 2 = 882000 units, and 882000 / 8 - 8 = 110242. In the third,
    // 1001 bytes hold 500 whole units and the odd byte is dropped: 500 / 8 is 62, less 8 is 54.
    // Sounds too short for the eight bytes go below zero instead of stopping at it.
    for (const auto& c : {Case{1, 8, 100000, 12492}, Case{2, 16, 1764000, 110242}, Case{1, 16, 1001, 54},
                          Case{1, 8, 63, -1}, Case{1, 8, 0, -8}}) {
        SoundStore store;
        store.format = WaveFormat::Pcm(c.channels, 8000, c.bits);
        store.dataLength = c.bytes;
        EXPECT_EQ(HiddenCapacity(store), c.capacity) << c.bytes;
    }
    // Eight positions for each byte of capacity, 12492 * 8 = 99936; a negative capacity gives none
    // rather than wrapping to a huge unsigned count.
    EXPECT_EQ(CarrierPositions(12492), 99936u);
    EXPECT_EQ(CarrierPositions(-1), 0u);
}

TEST(SampleBits, BitsGoIntoLowBytesOnlyAndComeBack) {
    for (std::uint32_t unit : {1u, 2u}) {
        SCOPED_TRACE(unit);
        // 0xA5 ends in a one bit, so hiding a one leaves the byte alone and hiding a zero makes it
        // 0xA4.
        std::vector<std::uint8_t> samples(64 * unit, 0xA5);
        const std::vector<std::uint8_t> payload = {0x01, 0xFE, 0x5A};
        ListedPositions order;
        order.order.resize(24);
        // Filling through reverse iterators puts 5 last and 28 first, one position for each of the
        // 24 payload bits.
        std::iota(order.order.rbegin(), order.order.rend(), 5u); // 28, 27, ... 5
        std::vector<int> shown;
        SpreadBits(samples, unit, payload, order, [&](int p) { shown.push_back(p); });
        // One report before each of the three bytes: 0 * 100 / 3, 1 * 100 / 3, 2 * 100 / 3. 100 is
        // not among them.
        EXPECT_EQ(shown, (std::vector<int>{0, 33, 66}));
        // Byte 0 bit 0 (a one) went to unit 28, bit 1 (a zero) to unit 27.
        EXPECT_EQ(samples[28 * unit], 0xA5);
        EXPECT_EQ(samples[27 * unit], 0xA4);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const bool low = i % unit == 0;
            const std::size_t u = i / unit;
            // Must stay untouched: the high byte of 16-bit units, and units outside 5 to 28.
            if (!low || u < 5 || u > 28) {
                EXPECT_EQ(samples[i], 0xA5) << i;
            }
        }
        std::vector<std::uint8_t> back(3);
        // Bits come back in the right places only if they are read in the order they were written.
        order.next = 0;
        GatherBits(samples, unit, back, order, [](int) {});
        EXPECT_EQ(back, payload);
    }
}

// Helpers share the writes and reads of a long run; whatever their number, the sound
// and the payload read back are those of the one-thread walk, and matching still moves
// each changed sample by one.
TEST(SampleBits, ThreadsGiveTheOneThreadResult) {
    constexpr std::uint32_t kUnits = 1u << 22; // 16-bit samples
    std::vector<std::uint8_t> original(2 * kUnits);
    for (std::size_t i = 0; i < original.size(); ++i) {
        original[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    std::vector<std::uint8_t> payload(kUnits / 8 / 2); // half the positions
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<std::uint8_t>((i * 40503u) >> 5);
    }
    const std::array<std::uint8_t, 16> seed{7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2};
    const auto spread = [&](unsigned threads, BitChange change, std::vector<int>& shown) {
        // Each run gets a fresh copy and a generator opened with the same seed, so only the thread
        // count and the kind of change can make results differ.
        std::vector<std::uint8_t> samples = original;
        PositionGenerator generator;
        EXPECT_TRUE(generator.OpenWithSeed(kUnits, seed));
        SpreadBits(
            samples, 2, payload, generator, [&](int p) { shown.push_back(p); }, change, threads);
        return samples;
    };
    std::vector<int> oneThreadShown;
    const std::vector<std::uint8_t> oneThread = spread(0, BitChange::Overwrite, oneThreadShown);
    ASSERT_NE(oneThread, original);
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::vector<int> shown;
        EXPECT_EQ(spread(threads, BitChange::Overwrite, shown), oneThread);
        EXPECT_EQ(shown, oneThreadShown); // every whole percentage, in order
        std::vector<std::uint8_t> back(payload.size());
        PositionGenerator generator;
        ASSERT_TRUE(generator.OpenWithSeed(kUnits, seed));
        GatherBits(
            oneThread, 2, back, generator, [](int) {}, threads);
        EXPECT_EQ(back, payload);
    }
    std::vector<int> shown;
    const std::vector<std::uint8_t> matched = spread(3, BitChange::Match, shown);
    std::size_t differing = 0;
    for (std::uint32_t u = 0; u < kUnits; ++u) {
        const auto before = static_cast<std::int16_t>(original[2 * u] | original[2 * u + 1] << 8);
        const auto after = static_cast<std::int16_t>(matched[2 * u] | matched[2 * u + 1] << 8);
        // The values are signed, so a wrap from 32767 to -32768 would show as a step of 65535 and
        // fail here.
        ASSERT_LE(std::abs(after - before), 1) << u;
        ASSERT_EQ(after & 1, oneThread[2 * u] & 1) << u; // the same low bits as overwriting
        differing += after != before ? 1 : 0;
    }
    EXPECT_GT(differing, 0u);
}

} // namespace
} // namespace vk::sound
