// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Key derivation: the digest chain, where each algorithm takes its key from, and
// what ClearKeys keeps.

#include "ciphers/trell/trell.h"
#include "ciphers/zolt/zolt.h"
#include "protect/digest.h"
#include "protect/key_material.h"
#include "protect/library_cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace vk {
namespace {

// D1..D6 of the chain, D6 being the position seed.
std::array<Md5Value, 6> Chain(std::string_view passphrase) {
    std::array<Md5Value, 6> d{};
    Md5Digest(passphrase.data(), passphrase.size(), d[0].data());
    for (std::size_t i = 1; i < d.size(); ++i) {
        Md5Digest(d[i - 1].data(), 16, d[i].data());
    }
    return d;
}

std::array<std::uint8_t, 16> EncryptedWith(KeyMaterial& keys, std::array<std::uint8_t, 16> block) {
    keys.encryptBlock(block.data());
    return block;
}

TEST(KeyMaterial, InitialVectorAndSeedComeFromTheChainWhateverTheAlgorithm) {
    const auto d = Chain("correct horse");
    for (auto algorithm : kAlgorithms) {
        KeyMaterial keys;
        keys.DeriveKeys({.algorithm = algorithm}, "correct horse");
        EXPECT_EQ(keys.initialVector(), d[1]) << AlgorithmLabel(algorithm);
        EXPECT_EQ(keys.positionSeed(), d[5]) << AlgorithmLabel(algorithm);
        EXPECT_EQ(keys.blockSize(), BlockSize(algorithm));
    }
    // The empty passphrase (possible when revealing) is MD5 of nothing.
    KeyMaterial empty;
    empty.DeriveKeys({.algorithm = ALG_ZOLT}, "");
    EXPECT_EQ(empty.initialVector(), Chain("")[1]);
    // The text ends at a NUL byte, for the digests as for the ZOLT key.
    using namespace std::string_view_literals;
    KeyMaterial withNul;
    withNul.DeriveKeys({.algorithm = ALG_ZOLT}, "ab\0cd"sv);
    EXPECT_EQ(withNul.initialVector(), Chain("ab")[1]);
}

TEST(KeyMaterial, EachAlgorithmTakesItsKeyFromTheRightDigests) {
    const std::string pass = "a long enough passphrase";
    const auto d = Chain(pass);
    const std::array<std::uint8_t, 16> plain{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    struct LibraryCase {
        CipherAlgorithm algorithm;
        LibraryCipher::Kind kind;
        std::size_t keyBytes;
    };
    for (auto c :
         {LibraryCase{ALG_IDEA, LibraryCipher::Kind::Idea, 16}, LibraryCase{ALG_DES, LibraryCipher::Kind::Des, 8},
          LibraryCase{ALG_3DES, LibraryCipher::Kind::TripleDes, 16}}) {
        KeyMaterial keys;
        keys.setEncryptionActive(true);
        keys.DeriveKeys({.algorithm = c.algorithm}, pass);
        ASSERT_TRUE(keys.SetupCipher(false));
        LibraryCipher reference;
        ASSERT_TRUE(reference.setKey(c.kind, std::span(d[0]).first(c.keyBytes)));
        auto expected = plain;
        reference.encryptBlock(expected.data(), expected.data());
        const auto actual = EncryptedWith(keys, plain);
        EXPECT_TRUE(std::equal(actual.begin(), actual.begin() + 8, expected.begin())) << AlgorithmLabel(c.algorithm);
        keys.ClearKeys();
    }

    // TRELL: 128 bits use D1 alone; 512 bits D1, D3, D4, D5 (D2 is the vector).
    for (std::int16_t bits : {128, 256, 384, 512}) {
        KeyMaterial keys;
        keys.setEncryptionActive(true);
        keys.DeriveKeys({.algorithm = ALG_TRELL, .trellKeyBits = bits}, pass);
        ASSERT_TRUE(keys.SetupCipher(false));
        const auto actual = EncryptedWith(keys, plain);
        keys.ClearKeys();

        std::array<std::uint8_t, 64> key{};
        for (std::size_t i = 0; i < 16; ++i) {
            key[i] = d[0][i];
            key[16 + i] = d[2][i];
            key[32 + i] = d[3][i];
            key[48 + i] = d[4][i];
        }
        ASSERT_EQ(SET_TRELL_KEY(key.data(), static_cast<std::uint16_t>(bits / 8), 15, 0), 1);
        std::array<std::uint8_t, 16> expected{};
        TRELL_ENCRYPT_BLOCK(plain.data(), expected.data());
        TRELL_DONE();
        EXPECT_EQ(actual, expected) << bits;
    }

    // ZOLT is keyed by the text itself, at DeriveKeys time.
    KeyMaterial zolt;
    zolt.setEncryptionActive(true);
    zolt.DeriveKeys({.algorithm = ALG_ZOLT}, pass);
    ASSERT_TRUE(zolt.SetupCipher(false));
    const auto actual = EncryptedWith(zolt, plain);
    ZOLT_INITSBOXES(pass.c_str());
    std::array<std::uint8_t, 16> expected{};
    ZOLT_ENCRYPT(plain.data(), expected.data());
    EXPECT_EQ(actual, expected);
}

TEST(KeyMaterial, ClearKeysWipesTheVectorButKeepsTheSeed) {
    KeyMaterial keys;
    keys.setEncryptionActive(true);
    keys.DeriveKeys({.algorithm = ALG_TRELL}, "passphrase");
    ASSERT_TRUE(keys.SetupCipher(true));
    const auto seed = keys.positionSeed();
    keys.ClearKeys();
    EXPECT_EQ(keys.positionSeed(), seed);
    EXPECT_EQ(keys.initialVector(), (std::array<std::uint8_t, 16>{}));
    EXPECT_TRUE(keys.encryptionActive());
    // The library's tables are gone: it encrypts to zeros now.
    std::array<std::uint8_t, 16> block{1, 2, 3};
    TRELL_ENCRYPT_BLOCK(block.data(), block.data());
    EXPECT_EQ(block, (std::array<std::uint8_t, 16>{}));
}

} // namespace
} // namespace vk
