// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// ZOLT internals against the step-by-step reference: S-boxes, the
// passphrase pattern, block round trips and the unkeyed state.

#include "ciphers/zolt/zolt.h"
#include "ciphers/zolt/zolt_cipher.h"
#include "ciphers/zolt/zolt_generator.h"
#include "tests/crosscheck/reference_zolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using vk::zolt::Cipher;
using Block = std::array<std::uint8_t, 16>;

// Only a view, so the string must outlive it; a temporary made in a call's arguments lasts until
// that call returns. The length comes from size(), so zero bytes inside the text count.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Lengths 0, 1, 15 and 16 surround the block size: 15 characters and their zero fill a block
// exactly, while 16 push the zero into the next. Bytes above 0x7F would show up a sign extension
// of char.
const std::vector<std::string> kPassphrases = {
    "",
    "x",
    "abcdefghijklmno",
    "abcdefghijklmnop",
    "a rather longer passphrase that is well past sixteen bytes",
    "\xff\x80\x01 high bytes",
    std::string(600, 'z'), // longer than a 512-byte window, shorter than the buffer
};

// A 15-bit register that returns to its start after 0x7FFF = 32767 steps has passed through every
// nonzero state once.
TEST(ZoltGenerator, HasTheFullPeriodOfItsFifteenBits) {
    vk::zolt::Generator generator(ZOLT_GENERATOR_START);
    static_assert(ZOLT_GENERATOR_START != 0 && ZOLT_GENERATOR_START <= 0x7FFF);
    int period = 0;
    // Steps before it compares, because the state equals the start value at the outset. The cap of
    // 0x8000 ends the loop if that value never returns.
    do {
        generator.step();
        ++period;
        ASSERT_LE(generator.state(), 0x7FFF);
    } while (generator.state() != ZOLT_GENERATOR_START && period <= 0x8000);
    EXPECT_EQ(period, 0x7FFF);
}

TEST(ZoltPassphrasePattern, RepeatsThePassphraseWithAZeroAfterEachCopy) {
    struct Case {
        std::string passphrase;
        std::size_t length;
        std::string expected;
    };
    // Expected strings with zeros inside are given a length, since construction from a plain
    // literal would stop at the first zero.
    const std::vector<Case> cases = {
        {"abc", 10, std::string("abc\0abc\0ab", 10)},
        {"", 5, std::string(5, '\0')},
        {"abcdefghijklmno", 16, std::string("abcdefghijklmno\0", 16)},
        {"abcdefghijklmnop", 16, "abcdefghijklmnop"},
        {"abcdefghijklmnopqrst", 16, "abcdefghijklmnop"},
        {"abcdefghijklmnop", 18, std::string("abcdefghijklmnop\0a", 18)},
    };
    for (const auto& c : cases) {
        // The filler makes any byte that the function leaves unwritten show up in the comparison.
        std::vector<std::uint8_t> out(c.length, 0xEE);
        vk::zolt::FillPassphrasePattern(Bytes(c.passphrase), out);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << "'" << c.passphrase << "'";
    }
}

// One cipher goes through all the passphrases while the reference is made anew, so anything
// initSBoxes kept from the previous passphrase would break the match.
TEST(ZoltSBoxes, MatchTheReferenceAndEveryByteColumnIsAPermutation) {
    Cipher cipher;
    for (const auto& passphrase : kPassphrases) {
        SCOPED_TRACE("passphrase of " + std::to_string(passphrase.size()) + " bytes");
        cipher.initSBoxes(Bytes(passphrase));
        vk::crosscheck::ReferenceZolt reference(ZOLT_GENERATOR_START);
        reference.InitSBoxes(passphrase);
        for (unsigned x = 0; x < 256; ++x) {
            ASSERT_EQ(cipher.sbox1()[x], reference.s1()[x]) << "S1 entry " << x;
            ASSERT_EQ(cipher.sbox2()[x], reference.s2()[x]) << "S2 entry " << x;
        }
        for (const auto* box : {&cipher.sbox1(), &cipher.sbox2()}) {
            for (unsigned column = 0; column < 4; ++column) {
                // The boxes are shuffled by swaps within a byte column, so each column must still
                // hold all 256 values; a set of that size proves that none is doubled.
                std::set<std::uint8_t> values;
                for (std::uint32_t entry : *box) {
                    values.insert(static_cast<std::uint8_t>(entry >> (8 * column)));
                }
                EXPECT_EQ(values.size(), 256U) << "column " << column;
            }
        }
    }
}

TEST(ZoltSBoxes, PassphrasesThatDifferLateGiveDifferentBoxes) {
    // The pairs differ in the last character, in length, or only after 16 shared bytes. In that
    // last case the starting register is the same, and only the longer passphrase stream can
    // separate the boxes.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"ab", "ac"},
        {"a", "ab"},
        {"", "\x01"},
        {"abcdefghijklmnopX", "abcdefghijklmnopY"},
        {std::string(2047, 'q') + "a", std::string(2047, 'q') + "b"}, // differ at the buffer's last byte
    };
    for (const auto& [first, second] : pairs) {
        Cipher a;
        Cipher b;
        a.initSBoxes(Bytes(first));
        b.initSBoxes(Bytes(second));
        // The buffer's second half shuffles S2 only, so a late difference may leave S1 alike.
        EXPECT_TRUE(a.sbox1() != b.sbox1() || a.sbox2() != b.sbox2()) << first.size() << " bytes";
    }
}

// Encryption is compared with the reference and then undone, since a round trip alone would accept
// a wrong cipher that is still invertible.
TEST(ZoltCipher, BlocksMatchTheReferenceAndRoundTrip) {
    std::mt19937 random(17);
    Cipher cipher;
    for (const auto& passphrase : kPassphrases) {
        cipher.initSBoxes(Bytes(passphrase));
        vk::crosscheck::ReferenceZolt reference(ZOLT_GENERATOR_START);
        reference.InitSBoxes(passphrase);
        for (int i = 0; i < 100; ++i) {
            Block plain{};
            for (auto& byte : plain) {
                byte = static_cast<std::uint8_t>(random());
            }
            Block block{};
            cipher.encryptBlock(plain.data(), block.data());
            Block expected{};
            reference.Encrypt(plain.data(), expected.data());
            ASSERT_EQ(block, expected);
            // Decrypts in place, so the input must be read before the output overwrites it.
            cipher.decryptBlock(block.data(), block.data());
            ASSERT_EQ(block, plain);
        }
    }
}

TEST(ZoltCipher, CfbMatchesTheReferenceAndContinuesAcrossCalls) {
    std::vector<std::uint8_t> plain(1000);
    std::mt19937 random(23);
    for (auto& byte : plain) {
        byte = static_cast<std::uint8_t>(random());
    }
    for (const auto& passphrase : kPassphrases) {
        // Feedback state carries over between calls, so each passphrase gets its own cipher.
        Cipher cipher;
        cipher.initSBoxes(Bytes(passphrase));
        vk::crosscheck::ReferenceZolt reference(ZOLT_GENERATOR_START);
        reference.InitSBoxes(passphrase);
        auto data = plain;
        std::span<std::uint8_t> rest(data);
        // 5 and 3 stay within the first block, 17 completes it and leaves 9 bytes in the next, 16
        // crosses another boundary, and 0 must change nothing. Together they take 141 bytes and
        // leave 859 for the final call.
        for (std::size_t n : {5, 3, 17, 16, 0, 100}) {
            cipher.encryptCfb(rest.first(n));
            rest = rest.subspan(n);
        }
        cipher.encryptCfb(rest);
        auto expected = plain;
        // The reference takes all 1000 bytes in one call, so the split above must not affect the
        // result. Its length is 16 bits wide, which limits plain to 65535 bytes.
        reference.EncryptCfb(expected.data(), static_cast<std::uint16_t>(expected.size()));
        EXPECT_EQ(data, expected);
    }
}

TEST(ZoltCipher, UnkeyedOrWipedGivesZerosNotPlaintext) {
    const Block in{1, 2, 3, 4, 5};
    const Block zeros{};
    Cipher cipher;
    Block out{};
    cipher.encryptBlock(in.data(), out.data());
    EXPECT_EQ(out, zeros);
    // 20 bytes are one whole block and a part of 4, so both kinds must come out as zeros.
    std::vector<std::uint8_t> stream(20, 0x77);
    cipher.encryptCfb(stream);
    EXPECT_EQ(stream, std::vector<std::uint8_t>(20, 0));

    cipher.initSBoxes(Bytes("key"));
    EXPECT_TRUE(cipher.keyed());
    cipher.wipe();
    EXPECT_FALSE(cipher.keyed());
    // Wiping has to clear the box contents themselves, not just the state that keyed() reports.
    const vk::zolt::SBox empty{};
    EXPECT_EQ(cipher.sbox1(), empty);
    EXPECT_EQ(cipher.sbox2(), empty);
    // Refilled because out already holds zeros from the first check, which would hide a call that
    // writes nothing.
    out.fill(0xEE);
    cipher.decryptBlock(in.data(), out.data());
    EXPECT_EQ(out, zeros);
}

} // namespace
