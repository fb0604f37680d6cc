// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The windowed program keeps one copy of the samples and the lowest two bits of the
// sound as read: every hide starts from the sound as read, a stopped hide leaves the
// sound that was there, and the sound as read can always be made again.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "protect/key_material.h"
#include "protect/payload.h"
#include "protect/position_generator.h"
#include "sound/low_bits_record.h"
#include "sound/sample_bits.h"
#include "sound/sound_embedding.h"
#include "sound/sound_store.h"

namespace vk::sound {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::int64_t UnitValue(const Bytes& samples, std::uint32_t unit, std::size_t index) {
    std::uint32_t raw = 0;
    for (std::uint32_t b = 0; b < unit; ++b) {
        raw |= std::uint32_t{samples[index * unit + b]} << (8 * b);
    }
    if (unit == 1) {
        return raw; // 8-bit samples are unsigned
    }
    const unsigned shift = 32 - 8 * unit;
    return static_cast<std::int32_t>(raw << shift) >> shift;
}

void PutUnit(Bytes& samples, std::uint32_t unit, std::size_t index, std::int64_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    for (std::uint32_t b = 0; b < unit; ++b) {
        samples[index * unit + b] = static_cast<std::uint8_t>(raw >> (8 * b));
    }
}

// Every move a hide makes, by every width, at the ends of the range and where a move
// carries into the higher bytes: the record tells the move and undoes it.
TEST(LowBitsRecord, TellsAndUndoesEveryMoveByOne) {
    for (const std::uint32_t unit : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(unit);
        const std::int64_t top = unit == 1 ? 255 : (std::int64_t{1} << (8 * unit - 1)) - 1;
        const std::int64_t bottom = unit == 1 ? 0 : -top - 1;
        std::vector<std::int64_t> values = {bottom, bottom + 1, top - 1, top, 127, 128, 255, 256};
        if (unit > 1) {
            values.insert(values.end(), {-1, 0, 1, -256, -257, 65535, 65536, -65536});
        }
        Bytes original;
        Bytes moved;
        std::vector<int> moves;
        for (const std::int64_t v : values) {
            if (v < bottom || v > top) {
                continue;
            }
            for (const int move : {-1, 0, 1}) {
                if (v + move < bottom || v + move > top) {
                    continue;
                }
                original.resize(original.size() + unit);
                moved.resize(moved.size() + unit);
                PutUnit(original, unit, moves.size(), v);
                PutUnit(moved, unit, moves.size(), v + move);
                moves.push_back(move);
            }
        }
        moved.push_back(0x5A); // a byte after the last whole unit is no unit
        original.push_back(0x5A);
        LowBitsRecord record;
        record.Record(original, unit);
        EXPECT_EQ(record.byteSize(), (moves.size() + 3) / 4);
        for (std::size_t i = 0; i < moves.size(); ++i) {
            EXPECT_EQ(record.Moved(moved, unit, i), moves[i]) << i << ": " << UnitValue(original, unit, i);
        }
        EXPECT_EQ(record.Moved(moved, unit, moves.size()), 0);
        record.Restore(moved, unit);
        EXPECT_EQ(moved, original);
    }
    // Without a record nothing moved and nothing is put back.
    LowBitsRecord none;
    Bytes samples = {1, 2, 3};
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.Moved(samples, 1, 0), 0);
    none.Restore(samples, 1);
    EXPECT_EQ(samples, (Bytes{1, 2, 3}));
}

Bytes Noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes v(n);
    for (auto& b : v) {
        b = static_cast<std::uint8_t>(rng());
    }
    return v;
}

std::optional<Bytes> Reveal(const SoundStore& store) {
    KeyMaterial keys;
    const auto length = FindHiddenLength(store, keys);
    if (!length) {
        return std::nullopt;
    }
    const auto payload = ExtractPayload(store, keys, *length, nullptr);
    if (!payload) {
        return std::nullopt;
    }
    return Bytes(payload->begin() + 8, payload->begin() + 8 + *length);
}

Status<SoundError> Hide(SoundStore& store, const Bytes& file, BitChange change, int stopAt = 101) {
    KeyMaterial keys;
    int reached = 0;
    return HideInSound(
        store, keys, file, [&](int percent) { reached = percent; }, change, [&] { return reached >= stopAt; });
}

struct SoundCase {
    const char* name;
    WaveFormat format;
};

TEST(HideInSound, StartsFromTheSoundAsReadAndAStoppedHideLeavesWhatWasThere) {
    const SoundCase sounds[] = {{"8-bit mono", WaveFormat::Pcm(1, 8000, 8)},
                                {"16-bit stereo", WaveFormat::Pcm(2, 8000, 16)},
                                {"24-bit stereo", WaveFormat::Pcm(2, 8000, 24)}};
    for (const auto& sound : sounds) {
        for (const BitChange change : {BitChange::Overwrite, BitChange::Match}) {
            SCOPED_TRACE(std::string(sound.name) + (change == BitChange::Match ? ", matching" : ", overwriting"));
            const std::uint32_t unit = sound.format.sampleUnit();
            const std::size_t units = 40000;
            Bytes asRead = Noise(units * unit, 3);
            // Samples at the ends of the range, which a match can move only one way.
            for (std::size_t i = 0; i < units; i += 97) {
                PutUnit(asRead, unit, i,
                        unit == 1 ? (i % 2 ? 255 : 0) : (i % 2 ? -(1 << (8 * unit - 1)) : (1 << (8 * unit - 1)) - 1));
            }
            SoundStore store;
            store.format = sound.format;
            store.samples = asRead;
            store.dataLength = static_cast<std::uint32_t>(asRead.size());
            const Bytes first = Noise(3000, 5);
            const Bytes second = Noise(2500, 6);

            // Stopped before anything was hidden: the sound as read.
            ASSERT_EQ(Hide(store, first, change, 30).error(), SoundError::Cancelled);
            EXPECT_EQ(store.samples, asRead);

            ASSERT_TRUE(Hide(store, first, change).ok());
            const Bytes afterFirst = store.samples;
            ASSERT_TRUE(Hide(store, second, change).ok());
            EXPECT_EQ(Reveal(store), second);
            // Only units the second hide drew moved, each one step from the sound as
            // read: the second hide did not build on the first. The record gives back
            // the sound as read and tells the moves.
            std::vector<bool> drawn(units);
            {
                KeyMaterial keys;
                PositionGenerator generator;
                ASSERT_TRUE(generator.Open(CarrierPositions(HiddenCapacity(store)), keys));
                for (std::int64_t n = 0; n < 8 * PaddedLength(keys, 2500, PaddingRule::Blocks); ++n) {
                    drawn[generator.Next()] = true;
                }
            }
            std::size_t moved = 0;
            for (std::size_t i = 0; i < units; ++i) {
                const std::int64_t step = UnitValue(store.samples, unit, i) - UnitValue(asRead, unit, i);
                ASSERT_LE(step * step, 1) << i;
                ASSERT_TRUE(step == 0 || drawn[i]) << i;
                ASSERT_EQ(store.movedFromOriginal(i), step) << i;
                moved += step != 0;
            }
            EXPECT_GT(moved, 8u * 2500 / 3);
            EXPECT_EQ(store.originalCopy(), asRead);

            // A third hide stopped part way: the second hide's sound, byte for byte.
            const Bytes afterSecond = store.samples;
            ASSERT_NE(afterSecond, afterFirst);
            ASSERT_EQ(Hide(store, first, change, 40).error(), SoundError::Cancelled);
            EXPECT_EQ(store.samples, afterSecond);
            EXPECT_EQ(Reveal(store), second);
            EXPECT_EQ(store.originalCopy(), asRead);
        }
    }
}

// The command line hides once into the samples as read and keeps no record.
TEST(HideInSound, SingleCopyKeepsNoRecord) {
    SoundStore store;
    store.singleCopy = true;
    store.format = WaveFormat::Pcm(2, 8000, 16);
    store.samples = Noise(80000, 9);
    store.dataLength = 80000;
    const Bytes file = Noise(2000, 10);
    ASSERT_TRUE(Hide(store, file, BitChange::Match).ok());
    EXPECT_TRUE(store.samplesAreOriginal());
    EXPECT_EQ(Reveal(store), file);
}

} // namespace
} // namespace vk::sound
