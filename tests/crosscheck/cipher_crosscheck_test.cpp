// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The ZOLT and TRELL libraries against the plain re-implementations.

#include "ciphers/trell/trell.h"
#include "ciphers/zolt/zolt.h"
#include "tests/crosscheck/crosscheck_cases.h"
#include "tests/crosscheck/reference_trell.h"
#include "tests/crosscheck/reference_zolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vk::crosscheck {
namespace {

using Block = std::array<std::uint8_t, 16>;

// Each call moves the shared generator on by 16 draws, so adding or reordering calls changes the
// inputs of all later blocks in that test.
Block RandomBlock(std::mt19937& rng) {
    Block b{};
    const auto bytes = RandomBytes(rng, 16);
    std::memcpy(b.data(), bytes.data(), 16);
    return b;
}

TEST(ReferenceZolt, ReadsTheTextAsWritten) {
    // The worked example of the pattern, and the permutation property of the columns.
    std::array<std::uint8_t, 10> pattern{};
    // The terminating zero belongs to the repeated unit, so three letters repeat every four bytes
    // and the tenth byte falls on 'y'.
    PassphrasePattern("xyz", pattern.data(), pattern.size());
    EXPECT_EQ(pattern, (std::array<std::uint8_t, 10>{'x', 'y', 'z', 0, 'x', 'y', 'z', 0, 'x', 'y'}));

    for (const std::string& passphrase : {std::string(), std::string("xyz"), std::string(254, 'q')}) {
        ReferenceZolt zolt(ZOLT_GENERATOR_START);
        zolt.InitSBoxes(passphrase);
        for (const auto* sbox : {&zolt.s1(), &zolt.s2()}) {
            for (int c = 0; c < 4; ++c) {
                // Each table entry packs four bytes, and column c is the byte at bit 8 * c. If all
                // 256 flags end up set, no value is missing from the column, and a table of 256
                // entries then has no room for a repeat.
                std::array<bool, 256> seen{};
                for (std::uint32_t entry : *sbox) {
                    seen[(entry >> (8 * c)) & 0xFF] = true;
                }
                EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256) << "column " << c;
            }
        }
    }
}

TEST(ZoltCrosscheck, BlocksAgreeForEveryPassphrase) {
    std::mt19937 rng(1);
    for (const std::string& passphrase : Passphrases()) {
        SCOPED_TRACE("passphrase length " + std::to_string(passphrase.size()));
        ReferenceZolt reference(ZOLT_GENERATOR_START);
        reference.InitSBoxes(passphrase);
        // The library takes no context argument: its tables are shared state that this call sets
        // for the block calls that follow. It must therefore run again for each passphrase, while
        // the reference is a fresh object.
        ZOLT_INITSBOXES(passphrase.c_str());
        for (int i = 0; i < 64; ++i) {
            const Block plain = RandomBlock(rng);
            // The library works in place here, with input and output the same buffer, while the
            // reference writes to a separate one.
            Block expected{}, actual = plain;
            reference.Encrypt(plain.data(), expected.data());
            ZOLT_ENCRYPT(actual.data(), actual.data());
            ASSERT_EQ(actual, expected) << "encrypt, block " << i;

            // The random block itself is decrypted, not the ciphertext from above, so an error in
            // encryption can't be cancelled out by the same error in decryption.
            reference.Decrypt(plain.data(), expected.data());
            actual = plain;
            ZOLT_DECRYPT(actual.data(), actual.data());
            ASSERT_EQ(actual, expected) << "decrypt, block " << i;
        }
    }
}

TEST(ZoltCrosscheck, CfbStreamAgreesInAnySplit) {
    std::mt19937 rng(2);
    // The pieces include empty ones, cuts inside a 16-byte block and the largest piece used,
    // 32767. The totals are 25, 25, 32, 48, 2048 and 32774 bytes.
    const std::vector<std::vector<std::uint16_t>> splits = {
        {25}, {5, 3, 17}, {0, 16, 0, 16}, {1, 15, 1, 31}, {2048}, {7, 32767},
    };
    for (const std::string& passphrase : Passphrases()) {
        for (const auto& split : splits) {
            std::size_t total = 0;
            for (auto n : split) {
                total += n;
            }
            const auto plain = RandomBytes(rng, total);

            ReferenceZolt reference(ZOLT_GENERATOR_START);
            reference.InitSBoxes(passphrase);
            auto expected = plain;
            // The length argument is 16 bits wide, so the reference gets a long buffer in two
            // pieces. For 32774 bytes these are 32767 and 7, while the library gets 7 and then
            // 32767; both must carry the chain over the cut.
            reference.EncryptCfb(expected.data(), std::uint16_t(std::min<std::size_t>(total, 32767)));
            if (total > 32767) {
                reference.EncryptCfb(expected.data() + 32767, std::uint16_t(total - 32767));
            }

            ZOLT_INITSBOXES(passphrase.c_str());
            auto actual = plain;
            std::size_t at = 0;
            for (auto n : split) {
                ZOLT_ENCRYPTCFB(actual.data() + at, n);
                at += n;
            }
            ASSERT_EQ(actual, expected) << "passphrase length " << passphrase.size() << ", split of " << total;

            // Encryption has moved the CFB register on, so the set-up is repeated to start the
            // chain again. Without it the first block would be decrypted with the wrong register.
            ZOLT_INITSBOXES(passphrase.c_str());
            at = 0;
            // What was encrypted as 5, 3, 17 is decrypted as 17, 3, 5: the cuts must leave no
            // trace in the ciphertext.
            for (auto it = split.rbegin(); it != split.rend(); ++it) { // a different split back
                ZOLT_DECRYPTCFB(actual.data() + at, *it);
                at += *it;
            }
            ASSERT_EQ(actual, plain) << "passphrase length " << passphrase.size();
        }
    }
}

TEST(TrellCrosscheck, AgreesForEveryKeyLengthAndRoundCount) {
    std::mt19937 rng(3);
    // Three keys of each length the programs use, one of a few others.
    for (std::size_t keyLength : {16u, 32u, 48u, 64u, 16u, 32u, 48u, 64u, 16u, 32u, 48u, 64u, 1u, 5u, 17u, 63u}) {
        const auto key = RandomBytes(rng, keyLength);
        // One reference made for 15 rounds serves all the counts below, because the count is
        // passed with each block. The library fixes it with the key, so its key is set again for
        // every count.
        const ReferenceTrell reference(key, 15);
        for (unsigned rounds = 1; rounds <= 15; ++rounds) {
            SCOPED_TRACE("key length " + std::to_string(keyLength) + ", rounds " + std::to_string(rounds));
            // The last argument asks for the inverse tables too, which the decryption below needs;
            // a result of 1 means the key was accepted.
            ASSERT_EQ(SET_TRELL_KEY(key.data(), std::uint16_t(keyLength), std::uint16_t(rounds), 1), 1);
            for (int i = 0; i < 16; ++i) {
                const Block plain = RandomBlock(rng);
                Block expected{}, actual = plain;
                reference.Encrypt(plain.data(), expected.data(), rounds);
                TRELL_ENCRYPT_BLOCK(actual.data(), actual.data());
                ASSERT_EQ(actual, expected) << "encrypt, block " << i;

                reference.Decrypt(plain.data(), expected.data(), rounds);
                actual = plain;
                TRELL_DECRYPT_BLOCK(actual.data(), actual.data());
                ASSERT_EQ(actual, expected) << "decrypt, block " << i;
            }
        }
        TRELL_DONE();
    }
}

TEST(TrellCrosscheck, KeyWithoutInverseEncryptsAlike) {
    std::mt19937 rng(4);
    const auto key = RandomBytes(rng, 32);
    const ReferenceTrell reference(key, 15);
    // With 0 as the last argument no inverse is asked for, so this test only encrypts.
    ASSERT_EQ(SET_TRELL_KEY(key.data(), 32, 15, 0), 1);
    for (int i = 0; i < 8; ++i) {
        const Block plain = RandomBlock(rng);
        Block expected{}, actual{};
        reference.Encrypt(plain.data(), expected.data(), 15);
        // Input and output are separate buffers here, unlike in the other TRELL tests.
        TRELL_ENCRYPT_BLOCK(plain.data(), actual.data());
        EXPECT_EQ(actual, expected);
    }
    TRELL_DONE();
}

TEST(TrellCrosscheck, DrawsPastTheNinetySeventhAttempt) {
    // Random keys never get there (each attempt rejects at most half the values),
    // so a long key is steered to give chosen low CRC bytes. In the first table,
    // draw(254) rejects 255 on 97 attempts and takes 254 on the 98th (a fold from
    // the 97th on would give 1); draw(253) sees 255 on 98 attempts and folds the
    // 98th to 2 (a fold only from the 99th on would take the 0 that follows).
    std::vector<unsigned> lowBytes = {0};
    // The list ends up with 1 + 97 + 1 + 98 + 1 = 198 entries, one for each steered key byte. The
    // leading 0 is for draw(255), which takes it at once.
    lowBytes.insert(lowBytes.end(), 97, 255);
    lowBytes.push_back(254);
    lowBytes.insert(lowBytes.end(), 98, 255);
    lowBytes.push_back(0);
    std::vector<std::uint8_t> key(300);
    // This start value and each step must match the CRC the cipher runs over its key, since every
    // byte is chosen for the register as it stands at that moment.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Bytes from index 198 on keep this filler; nothing is steered there.
        key[i] = std::uint8_t(i * 7);
        if (i < lowBytes.size()) {
            unsigned byte = 0;
            // The search has no other end than a hit, so it relies on one of the 256 byte values
            // giving the wanted low byte whatever the register holds.
            while ((ReferenceTrell::CrcStep(crc, std::uint8_t(byte)) & 0xFF) != lowBytes[i]) {
                ++byte;
            }
            key[i] = std::uint8_t(byte);
        }
        crc = ReferenceTrell::CrcStep(crc, key[i]);
    }
    const unsigned limits[] = {255, 254, 253};
    const auto draws = ReferenceTrell::Draws(key, limits);
    // These two checks prove that the steering worked before the library is judged by it;
    // otherwise the comparison could pass without reaching the long runs.
    ASSERT_EQ(draws[1], 254u);
    ASSERT_EQ(draws[2], 2u);

    const ReferenceTrell reference(key, 1);
    ASSERT_EQ(SET_TRELL_KEY(key.data(), std::uint16_t(key.size()), 1, 1), 1);
    // Filling all 16 positions with the same x reads one entry from each position's table, so 256
    // blocks cover all 16 * 256 entries.
    for (unsigned x = 0; x < 256; ++x) { // one round: the block is only substituted
        Block block{};
        block.fill(std::uint8_t(x));
        TRELL_ENCRYPT_BLOCK(block.data(), block.data());
        for (unsigned k = 0; k < 16; ++k) {
            ASSERT_EQ(block[k], reference.table(0, k, x)) << "position " << k << ", value " << x;
        }
    }
    TRELL_DONE();
}

} // namespace
} // namespace vk::crosscheck
