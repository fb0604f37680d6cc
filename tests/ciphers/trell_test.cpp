// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TRELL internals against the step-by-step reference: the generator's
// draws, the tables built with the fast free-slot select, the transposition
// and the key lifecycle.

#include "ciphers/trell/trell.h"
#include "ciphers/trell/trell_cipher.h"
#include "ciphers/trell/trell_generator.h"
#include "ciphers/trell/trell_permutation.h"
#include "ciphers/trell/trell_transposition.h"
#include "tests/crosscheck/reference_trell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

namespace {

using vk::trell::Cipher;
using vk::trell::Generator;
using vk::trell::KeyResult;
using Reference = vk::crosscheck::ReferenceTrell;
using Block = std::array<std::uint8_t, 16>;
using Key = std::vector<std::uint8_t>;

// Keeps the low byte of each draw. The tests seed the generator with constants, so the same keys
// come up on every run.
Key RandomKey(std::mt19937& random, std::size_t length) {
    Key key(length);
    for (auto& byte : key) {
        byte = static_cast<std::uint8_t>(random());
    }
    return key;
}

Block RandomBlock(std::mt19937& random) {
    Block block{};
    for (auto& byte : block) {
        byte = static_cast<std::uint8_t>(random());
    }
    return block;
}

// Entry 128 is the polynomial itself, since its single bit falls out on the last of eight shifts.
// The other samples and the check value then fix the bit order of the whole table.
TEST(TrellGenerator, CrcTableIsTheStandardReflectedCrc32) {
    const auto& table = vk::trell::CrcTable();
    EXPECT_EQ(table[0], 0x00000000U);
    EXPECT_EQ(table[1], 0x77073096U);
    EXPECT_EQ(table[128], 0xEDB88320U);
    EXPECT_EQ(table[255], 0x2D02EF8DU);
    // CRC-32 of "123456789" with the final inversion is the standard check value.
    std::uint32_t crc = 0xFFFFFFFFU;
    for (char c : std::string("123456789")) {
        crc = (crc >> 8) ^ table[(crc ^ static_cast<std::uint8_t>(c)) & 0xFF];
    }
    // The loop leaves the register uninverted, so the final inversion is done here.
    EXPECT_EQ(~crc, 0xCBF43926U);
}

// Pins down how many key bytes a draw uses: none for a range of 0, and one for a range of 1,
// because masking with 1 can only give 0 or 1 and never needs a retry.
TEST(TrellGenerator, DrawZeroLeavesTheStateAndDrawOneTakesOneStep) {
    const Key key = {1, 2, 3};
    Generator generator(key);
    EXPECT_EQ(generator.draw(0), 0);
    EXPECT_EQ(generator.crc(), 0xFFFFFFFFU);
    EXPECT_EQ(generator.index(), 0);

    // Ten steps over a three-byte key wrap the index three times and leave it at 1.
    for (int i = 1; i <= 10; ++i) {
        const std::uint32_t before = generator.crc();
        const std::uint16_t r = generator.draw(1);
        EXPECT_LE(r, 1);
        EXPECT_EQ(generator.index(), i % 3) << "one key byte per draw(1)";
        EXPECT_EQ(r, generator.crc() & 1U);
        EXPECT_NE(generator.crc(), before);
        // A zero draw in the middle of the stream must be as inert as one at the start.
        EXPECT_EQ(generator.draw(0), 0);
        EXPECT_EQ(generator.index(), i % 3);
    }
}

// Compares the CRC and key index as well as the result, because two generators could return the
// same number after a different count of retries.
TEST(TrellGenerator, DrawsMatchTheReferenceForEveryRange) {
    std::mt19937 random(7);
    const Key key = RandomKey(random, 37);
    Generator generator(key);
    Reference::Generator reference{key};
    for (int i = 0; i < 20000; ++i) {
        // Gives 0 to 255, the same ranges a table build asks for, zero included.
        const auto n = static_cast<std::uint16_t>(random() % 256);
        const auto drawn = generator.draw(n);
        // Each draw depends on the state left by the one before, so the test stops at the first
        // mismatch instead of reporting all that follow from it.
        ASSERT_EQ(drawn, reference.draw(n)) << "draw " << i << " of " << n;
        ASSERT_LE(drawn, n);
        ASSERT_EQ(generator.crc(), reference.crc);
        ASSERT_EQ(generator.index(), reference.index);
    }
}

// Both generators read the same first 16 bytes, so they agree for 16 one-byte draws. On draw 17
// the short key is back at byte 0 while the long one reads byte 16.
TEST(TrellGenerator, ShortAndLongKeyAgreeUntilTheShortOneWraps) {
    std::mt19937 random(3);
    Key longKey = RandomKey(random, 64);
    // XOR with a nonzero constant guarantees a difference; a random byte would equal byte 0 once
    // in 256 keys.
    longKey[16] = static_cast<std::uint8_t>(longKey[0] ^ 0x5A); // the first byte that tells them apart
    const Key shortKey(longKey.begin(), longKey.begin() + 16);
    Generator shortGenerator(shortKey);
    Generator longGenerator(longKey);
    for (int step = 1; step <= 16; ++step) {
        EXPECT_EQ(shortGenerator.draw(1), longGenerator.draw(1));
        EXPECT_EQ(shortGenerator.crc(), longGenerator.crc()) << "step " << step;
    }
    shortGenerator.draw(1);
    longGenerator.draw(1);
    // From equal states, different key bytes select different CRC entries, so this inequality is
    // certain and not just likely.
    EXPECT_NE(shortGenerator.crc(), longGenerator.crc());

    Cipher shortCipher;
    Cipher longCipher;
    // One round is enough: its 16 tables need 16 * 255 = 4080 nonzero draws, each taking at least
    // one key byte, so both keys are used far beyond byte 16.
    ASSERT_EQ(shortCipher.setKey(shortKey, 1, false), KeyResult::Set);
    ASSERT_EQ(longCipher.setKey(longKey, 1, false), KeyResult::Set);
    EXPECT_FALSE(std::ranges::equal(shortCipher.encryptionTables(), longCipher.encryptionTables()));
}

// The free-slot select must place every value exactly where the linear scan does.
TEST(TrellTables, EqualTheLinearScanForManyKeysAndRounds) {
    std::mt19937 random(11);
    for (int i = 0; i < 60; ++i) {
        // The first four passes use key lengths 16, 32, 48 and 64 with 15 rounds; the others pick
        // a length from 1 to 64 and 1 to 15 rounds.
        const std::size_t length = i < 4 ? 16 * (i + 1) : 1 + random() % 64;
        const auto rounds = static_cast<std::uint16_t>(i < 4 ? 15 : 1 + random() % 15);
        const Key key = RandomKey(random, length);
        SCOPED_TRACE("key length " + std::to_string(length) + ", rounds " + std::to_string(rounds));
        Cipher cipher;
        // The last argument asks for the decryption tables, which the inverse check below reads.
        ASSERT_EQ(cipher.setKey(key, rounds, true), KeyResult::Set);
        const Reference reference(key, rounds);
        ASSERT_TRUE(std::ranges::equal(cipher.encryptionTables(), reference.tables()));

        const auto tables = cipher.encryptionTables();
        const auto inverse = cipher.decryptionTables();
        // Tables lie end to end, 256 bytes each, and t addresses the same round and byte position
        // in both arrays.
        for (std::size_t t = 0; t < tables.size(); t += 256) {
            std::array<int, 256> seen{};
            for (std::size_t x = 0; x < 256; ++x) {
                ++seen[tables[t + x]];
                ASSERT_EQ(inverse[t + tables[t + x]], x);
            }
            // With 256 entries, every value seen exactly once means that the table is a
            // permutation.
            ASSERT_TRUE(std::ranges::all_of(seen, [](int n) { return n == 1; })) << "table " << t / 256;
        }
    }
}

// Uses two separate ciphers, so equality cannot come from tables that one object kept from an
// earlier key.
TEST(TrellTables, SameKeyAndRoundsGiveTheSameTables) {
    const Key key(16, 0x42);
    Cipher first;
    Cipher second;
    ASSERT_EQ(first.setKey(key, 15, false), KeyResult::Set);
    ASSERT_EQ(second.setKey(key, 15, false), KeyResult::Set);
    // 15 rounds of 16 tables make 61440 bytes. The size check also keeps two empty spans from
    // passing as equal.
    ASSERT_EQ(first.encryptionTables().size(), 15U * 4096U);
    EXPECT_TRUE(std::ranges::equal(first.encryptionTables(), second.encryptionTables()));
}

// P is a bit permutation, so the 128 single-bit blocks pin it down completely.
TEST(TrellTransposition, MovesBitJOfByteIToByteIMinusJ) {
    // Every pass sets a single bit, so a failure names the exact bit that went astray.
    for (unsigned i = 0; i < 16; ++i) {
        for (unsigned j = 0; j < 8; ++j) {
            Block in{};
            in[i] = static_cast<std::uint8_t>(1U << j);
            Block expected{};
            // The bit changes its byte but not its place within the byte, hence the plain copy of
            // in[i]. Bit 3 of byte 1 is expected in byte (1 + 16 - 3) % 16 = 14.
            expected[(i + 16 - j) % 16] = in[i];
            Block out{};
            vk::trell::StoreHalves(vk::trell::Transpose(vk::trell::LoadHalves(in.data())), out.data());
            ASSERT_EQ(out, expected) << "bit " << j << " of byte " << i;
            // Starts from the forward result just checked and must bring the bit back to where it
            // began.
            vk::trell::StoreHalves(vk::trell::InverseTranspose(vk::trell::LoadHalves(out.data())), out.data());
            ASSERT_EQ(out, in) << "inverse, bit " << j << " of byte " << i;
        }
    }
}

// Encryption is held against the reference, and decryption against the input it must restore.
TEST(TrellCipher, BlocksMatchTheReference) {
    std::mt19937 random(5);
    // One round has no transposition, two rounds have a single one, and 15 is the highest count
    // that setKey accepts.
    for (std::uint16_t rounds : {1, 2, 15}) {
        const Key key = RandomKey(random, 32);
        Cipher cipher;
        ASSERT_EQ(cipher.setKey(key, rounds, true), KeyResult::Set);
        const Reference reference(key, rounds);
        for (int i = 0; i < 200; ++i) {
            const Block in = RandomBlock(random);
            Block out{};
            cipher.encryptBlock(in.data(), out.data());
            Block expected{};
            reference.Encrypt(in.data(), expected.data(), rounds);
            ASSERT_EQ(out, expected) << rounds << " rounds";
            Block back{};
            cipher.decryptBlock(out.data(), back.data());
            ASSERT_EQ(back, in);
        }
    }
}

// With no transposition, output byte k depends on input byte k and on table k alone, so the result
// can be read straight from the first 4096 table bytes.
TEST(TrellCipher, OneRoundIsOnlyTheSubstitutionOfRoundZero) {
    const Key key = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    Cipher cipher;
    ASSERT_EQ(cipher.setKey(key, 1, false), KeyResult::Set);
    const auto tables = cipher.encryptionTables();
    Block in{};
    // Fills in the bytes 0xF0 to 0xFF, all different, so a lookup that mixes up two positions
    // reads another entry.
    std::iota(in.begin(), in.end(), std::uint8_t{0xF0});
    Block out{};
    cipher.encryptBlock(in.data(), out.data());
    for (unsigned k = 0; k < 16; ++k) {
        EXPECT_EQ(out[k], tables[k * 256 + in[k]]) << "byte " << k;
    }
}

// One cipher object takes 49 keys in turn, so each setKey must fully replace the tables of the key
// before.
TEST(TrellCipher, RoundTripsForEveryKeyLengthFrom16To64) {
    std::mt19937 random(99);
    Cipher cipher;
    for (std::size_t length = 16; length <= 64; ++length) {
        ASSERT_EQ(cipher.setKey(RandomKey(random, length), 15, true), KeyResult::Set);
        for (int i = 0; i < 50; ++i) {
            const Block plain = RandomBlock(random);
            Block block = plain;
            // Input and output are the same buffer here, so both calls must also work in place.
            cipher.encryptBlock(block.data(), block.data());
            cipher.decryptBlock(block.data(), block.data());
            ASSERT_EQ(block, plain) << "key length " << length;
        }
    }
}

// A refused setKey must leave the round count and both sets of tables as they were.
TEST(TrellCipher, RefusedKeysLeaveTheCurrentKeyInPlace) {
    Cipher cipher;
    const Key key(16, 0x11);
    ASSERT_EQ(cipher.setKey(key, 15, true), KeyResult::Set);
    const Block in{1, 2, 3};
    Block before{};
    cipher.encryptBlock(in.data(), before.data());

    const Key other(16, 0x22);
    // The counts 0 and 16 lie just outside the accepted 1 to 15; the empty key below would give
    // the generator no byte to read.
    EXPECT_EQ(cipher.setKey(other, 0, true), KeyResult::Refused);
    EXPECT_EQ(cipher.setKey(other, 16, true), KeyResult::Refused);
    EXPECT_EQ(cipher.setKey({}, 15, true), KeyResult::Refused);
    EXPECT_EQ(cipher.rounds(), 15);
    Block after{};
    cipher.encryptBlock(in.data(), after.data());
    EXPECT_EQ(after, before);
    // Decrypting as well shows that the decryption tables of the first key survived too.
    cipher.decryptBlock(after.data(), after.data());
    EXPECT_EQ(after, in);
}

// A call that lacks its tables must write zeros, neither copying the input nor leaving the output
// as it was.
TEST(TrellCipher, WithoutTablesTheOutputIsZeros) {
    const Block in{0xAA, 0xBB, 0xCC};
    const Block zeros{};
    Block out{};
    Cipher cipher;
    cipher.encryptBlock(in.data(), out.data());
    EXPECT_EQ(out, zeros) << "no key";

    // The false skips the decryption tables: the key counts as set, yet decryptBlock has nothing
    // to work with.
    ASSERT_EQ(cipher.setKey(Key(16, 1), 15, false), KeyResult::Set);
    EXPECT_FALSE(cipher.hasInverse());
    // The filler tells zeros that were written from a buffer that was never touched.
    out.fill(0xEE);
    cipher.decryptBlock(in.data(), out.data());
    EXPECT_EQ(out, zeros) << "no decryption tables";

    cipher.done();
    EXPECT_FALSE(cipher.hasKey());
    EXPECT_EQ(cipher.rounds(), 0);
    out.fill(0xEE);
    cipher.encryptBlock(in.data(), out.data());
    EXPECT_EQ(out, zeros) << "after done";
}

// The exports return 1 when a key is set and 0 when it is refused: null key, zero length, or 16
// rounds. They take no cipher object, so the key outlives the call until TRELL_DONE.
TEST(TrellExports, ReportWhetherTheKeyWasSet) {
    const std::uint8_t key[16] = {};
    EXPECT_EQ(SET_TRELL_KEY(nullptr, 16, 15, 1), 0);
    EXPECT_EQ(SET_TRELL_KEY(key, 0, 15, 1), 0);
    EXPECT_EQ(SET_TRELL_KEY(key, 16, 16, 1), 0);
    EXPECT_EQ(SET_TRELL_KEY(key, 16, 15, 1), 1);
    TRELL_DONE();
    TRELL_DONE(); // a second call finds nothing to free
}

} // namespace
