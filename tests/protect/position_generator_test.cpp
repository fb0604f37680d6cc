// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The keyed position generator: the documented example for N = 30000, the
// permutation property, and what the sequence depends on.

#include "protect/key_material.h"
#include "protect/md5_counter.h"
#include "protect/position_generator.h"

#include <gtest/gtest.h>

#include <vector>

namespace vk {
namespace {

std::vector<std::uint32_t> Draw(PositionGenerator& generator, std::size_t count) {
    std::vector<std::uint32_t> positions;
    for (std::size_t i = 0; i < count; ++i) {
        positions.push_back(generator.Next());
    }
    return positions;
}

TEST(PositionGenerator, WorkedExampleWithoutEncryption) {
    // Seed MD5(30 75 00 00) = b3ada69f..., first counter b4ada69f 625c08c3 4cd0e792 28bc1322.
    const std::array<std::uint32_t, 4> firstCounter = {0x9fa6adb4u, 0xc3085c62u, 0x92e7d04cu, 0x2213bc28u};
    EXPECT_EQ(Md5OfCounter(firstCounter),
              (std::array<std::uint32_t, 4>{0x5c1458e0u, 0x868f9af4u, 0x4296e974u, 0x25aa1807u}));

    KeyMaterial plain; // encryption off
    PositionGenerator generator;
    ASSERT_TRUE(generator.Open(30000, plain));
    EXPECT_EQ(Draw(generator, 10),
              (std::vector<std::uint32_t>{17344, 28260, 16420, 14263, 28338, 10139, 17762, 23788, 27580, 795}));
    // Opening again starts the same sequence over.
    ASSERT_TRUE(generator.Open(30000, plain));
    EXPECT_EQ(generator.Next(), 17344u);
}

TEST(PositionGenerator, HandsOutEveryPositionOnceThenRefuses) {
    for (std::uint32_t n : {1u, 2u, 63u, 64u, 65u, 1000u}) {
        KeyMaterial plain;
        PositionGenerator generator;
        ASSERT_TRUE(generator.Open(n, plain));
        std::vector<bool> seen(n, false);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t r = generator.Next();
            ASSERT_LT(r, n);
            ASSERT_FALSE(seen[r]) << "position " << r << " twice, n = " << n;
            seen[r] = true;
        }
        EXPECT_EQ(generator.Next(), n) << "exhausted generator must not spin";
        generator.Close();
        EXPECT_FALSE(generator.isOpen());
    }
    PositionGenerator generator;
    KeyMaterial plain;
    EXPECT_FALSE(generator.Open(0, plain));
}

TEST(PositionGenerator, EncryptedSequenceDependsOnlyOnThePassphrase) {
    auto firstPositions = [](CipherAlgorithm algorithm, std::string_view pass, std::uint32_t n) {
        KeyMaterial keys;
        keys.setEncryptionActive(true);
        keys.DeriveKeys({.algorithm = algorithm}, pass);
        keys.ClearKeys(); // the hide opens the generator after this
        PositionGenerator generator;
        EXPECT_TRUE(generator.Open(n, keys));
        return Draw(generator, 50);
    };
    const auto reference = firstPositions(ALG_IDEA, "open sesame", 1u << 20);
    EXPECT_EQ(firstPositions(ALG_ZOLT, "open sesame", 1u << 20), reference);
    EXPECT_EQ(firstPositions(ALG_TRELL, "open sesame", 1u << 20), reference);
    EXPECT_NE(firstPositions(ALG_IDEA, "open sesamE", 1u << 20), reference);
    // The same words under another modulus: with N a divisor of 2^20 the first
    // position is the reference's reduced (both are the first word mod N).
    EXPECT_EQ(firstPositions(ALG_IDEA, "open sesame", 1u << 12).front(), reference.front() % (1u << 12));
    // Without encryption the size alone decides.
    KeyMaterial off;
    PositionGenerator a, b;
    ASSERT_TRUE(a.Open(1u << 20, off));
    ASSERT_TRUE(b.Open((1u << 20) + 1, off));
    EXPECT_NE(Draw(a, 50), Draw(b, 50));
}

} // namespace
} // namespace vk

namespace vk {
namespace {

TEST(PositionGenerator, DigestThreadsGiveTheSameSequenceAsInLine) {
    const std::uint32_t n = 1u << 20;
    const std::size_t draws = n * 9 / 10; // long enough for the threads to start
    KeyMaterial keys;
    keys.setEncryptionActive(true);
    keys.DeriveKeys({}, "threads");
    PositionGenerator inLine, threaded;
    inLine.setWorkerThreads(0);
    threaded.setWorkerThreads(3);
    ASSERT_TRUE(inLine.Open(n, keys));
    ASSERT_TRUE(threaded.Open(n, keys));
    for (std::size_t i = 0; i < draws; ++i) {
        ASSERT_EQ(threaded.Next(), inLine.Next()) << "draw " << i;
    }
    // Closing in the middle of a run stops the threads; a new run starts over.
    threaded.Close();
    ASSERT_TRUE(threaded.Open(n, keys));
    ASSERT_TRUE(inLine.Open(n, keys));
    EXPECT_EQ(Draw(threaded, 100), Draw(inLine, 100));
}

// Blocks of any size, mixed with single draws, give the one-at-a-time sequence,
// and n for every place past the end.
TEST(PositionGenerator, BlocksGiveTheSameSequenceAsSingleDraws) {
    const std::uint32_t n = 5000;
    KeyMaterial keys;
    keys.setEncryptionActive(true);
    keys.DeriveKeys({}, "blocks");
    PositionGenerator single, blocks;
    ASSERT_TRUE(single.Open(n, keys));
    ASSERT_TRUE(blocks.Open(n, keys));
    const std::vector<std::uint32_t> expected = Draw(single, n + 3);
    std::vector<std::uint32_t> got;
    for (std::size_t size = 1; got.size() < expected.size(); size = size * 3 + 1) {
        got.push_back(blocks.Next());
        std::vector<std::uint32_t> block(std::min(size, expected.size() - got.size()));
        blocks.NextBlock(block);
        got.insert(got.end(), block.begin(), block.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected.back(), n);
}

} // namespace
} // namespace vk
