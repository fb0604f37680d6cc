// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Key derivation, block operations, the chaining modes and the payload of the real
// protection code against the plain re-implementations.

#include "ciphers/zolt/zolt.h"
#include "protect/block_chaining.h"
#include "protect/key_material.h"
#include "protect/library_cipher.h"
#include "protect/payload.h"
#include "tests/crosscheck/crosscheck_cases.h"
#include "tests/crosscheck/reference_protection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vk::crosscheck {
namespace {

// TRELL stands in the list once for each key size, so every test that walks the list runs all
// four.
struct CipherCase {
    CipherAlgorithm algorithm;
    std::int16_t trellKeyBits;
};

const std::vector<CipherCase> kCiphers = {
    {ALG_IDEA, 128},  {ALG_DES, 128},   {ALG_3DES, 128},  {ALG_ZOLT, 128},
    {ALG_TRELL, 128}, {ALG_TRELL, 256}, {ALG_TRELL, 384}, {ALG_TRELL, 512},
};
const ChainMode kModes[] = {MODE_CBC, MODE_ECB, MODE_OFB, MODE_CFB, MODE_PCBC};

// The passphrase is named by its length only, since some of them hold control bytes or bytes that
// are not UTF-8.
std::string Describe(const CipherSettings& s, const std::string& passphrase) {
    return std::string(AlgorithmLabel(s.algorithm)) + "/" + std::string(ModeLabel(s.mode)) + " trell bits " +
           std::to_string(s.trellKeyBits) + ", passphrase length " + std::to_string(passphrase.size());
}

// Real keys, derived and set up the way a reveal does (TRELL with its inverse tables).
void Derive(KeyMaterial& keys, const CipherSettings& settings, const std::string& passphrase) {
    keys.setEncryptionActive(true);
    keys.DeriveKeys(settings, passphrase);
    ASSERT_TRUE(keys.SetupCipher(true));
}

TEST(ProtectCrosscheck, DerivedSeedAndVectorAgreeForEveryCipher) {
    for (const std::string& passphrase : Passphrases()) {
        // Worked out once per passphrase, outside the cipher loop: the seed and the vector must
        // not depend on the algorithm or the key size.
        const ReferenceKeys expected = ReferenceDeriveKeys(passphrase);
        for (const CipherCase& c : kCiphers) {
            const CipherSettings settings{c.algorithm, MODE_CBC, c.trellKeyBits, POLICY_ALWAYS};
            KeyMaterial keys;
            keys.setEncryptionActive(true);
            // SetupCipher isn't called in this test, so the seed and the vector have to be ready
            // after DeriveKeys alone.
            keys.DeriveKeys(settings, passphrase);
            EXPECT_EQ(keys.positionSeed(), expected.positionSeed) << Describe(settings, passphrase);
            EXPECT_EQ(keys.initialVector(), expected.initialVector) << Describe(settings, passphrase);
            keys.ClearKeys();
            EXPECT_EQ(keys.positionSeed(), expected.positionSeed) << "the seed outlives ClearKeys";
        }
    }
    // MD5 of nothing, as RFC 1321 gives it: the empty passphrase is a real key.
    const Block16 d1 = ReferenceDeriveKeys("").d1;
    const Block16 empty = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                           0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    EXPECT_EQ(d1, empty);
}

TEST(ProtectCrosscheck, BlockOperationsAgreeForEveryCipher) {
    std::mt19937 rng(5);
    for (const std::string& passphrase : Passphrases()) {
        for (const CipherCase& c : kCiphers) {
            const CipherSettings settings{c.algorithm, MODE_ECB, c.trellKeyBits, POLICY_ALWAYS};
            SCOPED_TRACE(Describe(settings, passphrase));
            const ReferenceCipher reference(settings, passphrase, ZOLT_GENERATOR_START);
            KeyMaterial keys;
            Derive(keys, settings, passphrase);
            const std::size_t b = reference.blockSize();
            // The block calls take a bare pointer and no length, so both sides must agree on the
            // size before they get buffers of b bytes.
            ASSERT_EQ(keys.blockSize(), b);
            for (int i = 0; i < 8; ++i) {
                const auto plain = RandomBytes(rng, b);
                auto expected = plain, actual = plain;
                reference.encrypt(expected.data());
                keys.encryptBlock(actual.data());
                ASSERT_EQ(actual, expected) << "encrypt";
                // Both copies go back to the random block, so decryption is tested on input of its
                // own and not on what encryption left.
                expected = plain;
                actual = plain;
                reference.decrypt(expected.data());
                keys.decryptBlock(actual.data());
                ASSERT_EQ(actual, expected) << "decrypt";
            }
            keys.ClearKeys();
        }
    }
}

TEST(ProtectCrosscheck, BuffersAgreeInEveryModeAndCipher) {
    std::mt19937 rng(6);
    const auto passphrases = Passphrases();
    // Odd block counts, one block, and one buffer past 64 KB.
    const std::size_t blockCounts[] = {1, 2, 3, 7, 33};
    for (const CipherCase& c : kCiphers) {
        for (ChainMode mode : kModes) {
            // Every third passphrase keeps the run short. Of the 14, this takes indexes 0, 3, 6, 9
            // and 12: the empty one, the 15-byte one, the one that isn't UTF-8, and the random
            // ones of 2 and 100 bytes.
            for (std::size_t p = 0; p < passphrases.size(); p += 3) {
                const std::string& passphrase = passphrases[p];
                const CipherSettings settings{c.algorithm, mode, c.trellKeyBits, POLICY_ALWAYS};
                SCOPED_TRACE(Describe(settings, passphrase));
                const ReferenceCipher reference(settings, passphrase, ZOLT_GENERATOR_START);
                KeyMaterial keys;
                Derive(keys, settings, passphrase);
                const std::size_t b = reference.blockSize();
                std::vector<std::size_t> lengths;
                // All lengths are whole blocks, because the buffer calls are tested here without
                // padding.
                for (std::size_t n : blockCounts) {
                    lengths.push_back(n * b);
                }
                // The long buffer is tried with the empty passphrase only. It has 65560 bytes for
                // 8-byte blocks and 65584 for 16-byte ones.
                if (p == 0) {
                    lengths.push_back(65536 + 3 * b);
                }
                for (std::size_t length : lengths) {
                    const auto plain = RandomBytes(rng, length);
                    auto expected = plain, actual = plain;
                    reference.EncryptBuffer(expected);
                    // The same keys serve every length with no reset between calls, so each call
                    // must start its chain again from the initial vector. A chain carried over
                    // from the last buffer would fail from the second length on.
                    EncryptBuffer(keys, actual);
                    ASSERT_EQ(actual, expected) << "encrypt " << length << " bytes";

                    // Decryption works on a copy, because the probe below still needs the
                    // reference ciphertext.
                    auto decrypted = expected;
                    DecryptBuffer(keys, decrypted);
                    ASSERT_EQ(decrypted, plain) << "real decrypt of the reference ciphertext, " << length;
                    // The reference decrypts what the real code encrypted, so each side is shown
                    // to read the other's output.
                    reference.DecryptBuffer(actual);
                    ASSERT_EQ(actual, plain) << "reference decrypt of the real ciphertext, " << length;

                    // In all five modes a plaintext block depends only on the ciphertext up to and
                    // including it, so the first 16 bytes decrypt alone to the same result. A
                    // single 8-byte block is too short for the probe and is left out.
                    if (length >= 16) { // the header probe: 16 bytes on their own
                        std::vector<std::uint8_t> probe(expected.begin(), expected.begin() + 16);
                        DecryptBuffer(keys, probe);
                        ASSERT_TRUE(std::equal(probe.begin(), probe.end(), plain.begin())) << "probe";
                    }
                }
                keys.ClearKeys();
            }
        }
    }
}

TEST(ProtectCrosscheck, PaddedLengthAgrees) {
    // These are file lengths, and a payload puts 8 bytes before the file: 8 and 24 come to 16 and
    // 32, while 503, 504 and 505 come to 511, 512 and 513. The last values would pass the 32-bit
    // signed range once rounded up, hence the 64-bit type.
    const std::int64_t lengths[] = {0,  1,   7,   8,   15,  16,    17,      23,         24,
                                    25, 100, 503, 504, 505, 65535, 1000000, 0x7FFFFFF0, 0x7FFFFFFF};
    for (const CipherCase& c : kCiphers) {
        for (bool active : {false, true}) {
            for (PaddingRule rule : {PaddingRule::Blocks, PaddingRule::Sectors}) {
                KeyMaterial keys;
                keys.setEncryptionActive(active);
                // No cipher is set up here: the padded length needs only the algorithm's block
                // size and whether encryption is active.
                keys.DeriveKeys({c.algorithm, MODE_CBC, c.trellKeyBits, POLICY_ALWAYS}, "pad");
                for (std::int64_t n : lengths) {
                    EXPECT_EQ(PaddedLength(keys, n, rule),
                              ReferencePaddedLength(n, active, BlockSize(c.algorithm), rule == PaddingRule::Sectors))
                        << AlgorithmLabel(c.algorithm) << " active " << active << " sectors "
                        << (rule == PaddingRule::Sectors) << " n " << n;
                }
                keys.ClearKeys();
            }
        }
    }
}

TEST(ProtectCrosscheck, BuiltPayloadDecryptsWithTheReference) {
    std::mt19937 rng(7);
    // The literal is cut before the e because that letter is a hex digit, and \x9f would otherwise
    // run on into it.
    const std::string passphrase = "Gr\xc3\xbc\xc3\x9f"
                                   "e";
    for (const CipherCase& c : kCiphers) {
        for (ChainMode mode : kModes) {
            const CipherSettings settings{c.algorithm, mode, c.trellKeyBits, POLICY_ALWAYS};
            const ReferenceCipher reference(settings, passphrase, ZOLT_GENERATOR_START);
            for (std::size_t fileLength : {0u, 1u, 16u, 17u, 100u}) {
                for (PaddingRule rule : {PaddingRule::Blocks, PaddingRule::Sectors}) {
                    SCOPED_TRACE(Describe(settings, passphrase) + ", file " + std::to_string(fileLength));
                    const auto file = RandomBytes(rng, fileLength);
                    KeyMaterial keys;
                    keys.setEncryptionActive(true);
                    keys.DeriveKeys(settings, passphrase);
                    // Only DeriveKeys has run on these keys, so BuildPayload has to get the cipher
                    // ready by itself for its output to decrypt below.
                    const SecureBytes payload = BuildPayload(keys, file, rule);
                    const bool sectors = rule == PaddingRule::Sectors;
                    ASSERT_EQ(std::int64_t(payload.size()),
                              ReferencePaddedLength(std::int64_t(fileLength), true, BlockSize(c.algorithm), sectors));

                    std::vector<std::uint8_t> plain(payload.begin(), payload.end());
                    reference.DecryptBuffer(plain);
                    // Bytes 4 to 7 hold the file length with the lowest byte first: a file of 100
                    // bytes gives 64 00 00 00.
                    const std::uint32_t length = std::uint32_t(plain[4]) | std::uint32_t(plain[5]) << 8 |
                                                 std::uint32_t(plain[6]) << 16 | std::uint32_t(plain[7]) << 24;
                    EXPECT_EQ(length, fileLength);
                    // Only the file's own bytes are compared, from offset 8; what the padding
                    // holds isn't checked.
                    EXPECT_TRUE(std::equal(file.begin(), file.end(), plain.begin() + 8));
                    // The real reader needs just the first 16 decrypted bytes, the same ones a
                    // header probe decrypts, so even an empty file's payload must be that long.
                    EXPECT_EQ(PayloadLength(std::span<const std::uint8_t, 16>(plain.data(), 16)),
                              std::int32_t(fileLength));
                }
            }
        }
    }
}

TEST(ProtectCrosscheck, DesTakesAnyEightKeyBytes) {
    // Digests can give weak and semi-weak DES keys, with any parity, and both
    // 3DES halves alike: each must still encrypt as DES defines it.
    const std::vector<std::vector<std::uint8_t>> keys = {
        {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}, {0x1F, 0x1F, 0x1F, 0x1F, 0x0E, 0x0E, 0x0E, 0x0E},
        {0xE0, 0xE0, 0xE0, 0xE0, 0xF1, 0xF1, 0xF1, 0xF1}, {0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE, 0x01, 0xFE},
        {0xE1, 0xE1, 0xE1, 0xE1, 0xF0, 0xF0, 0xF0, 0xF0}, {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1},
    };
    const Block8 plain = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    for (const auto& first : keys) {
        const std::span<const std::uint8_t, 8> k1(first.data(), 8);
        LibraryCipher des;
        ASSERT_TRUE(des.setKey(LibraryCipher::Kind::Des, first));
        Block8 out{};
        des.encryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, ReferenceDes(k1, plain, true));
        // The plaintext block is fed to decryption directly, so this direction is checked against
        // the reference and not merely as the undoing of the encryption above.
        des.decryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, ReferenceDes(k1, plain, false));
        // The first choice makes both halves equal, where encrypt-decrypt-encrypt comes down to
        // single DES; the second pairs the key with the last one in the list, so the halves differ
        // except when first is that key itself.
        for (const auto& second : {first, keys.back()}) {
            std::vector<std::uint8_t> both = first;
            both.insert(both.end(), second.begin(), second.end());
            const std::span<const std::uint8_t, 16> k12(both.data(), 16);
            LibraryCipher triple;
            ASSERT_TRUE(triple.setKey(LibraryCipher::Kind::TripleDes, both));
            triple.encryptBlock(plain.data(), out.data());
            EXPECT_EQ(out, ReferenceTripleDes(k12, plain, true));
            triple.decryptBlock(plain.data(), out.data());
            EXPECT_EQ(out, ReferenceTripleDes(k12, plain, false));
        }
    }
    // FIPS 46's own example: key 133457799BBCDFF1 takes 0123456789ABCDEF to 85E813540F0AB405.
    EXPECT_EQ(ReferenceDes(std::span<const std::uint8_t, 8>(keys.back().data(), 8), plain, true),
              (Block8{0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}));
}

TEST(ProtectCrosscheck, IdeaReadsBlocksAsBigEndianWords) {
    // The published example: key words 1..8, plaintext words 0..3.
    const std::vector<std::uint8_t> key = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
    const Block8 plain = {0, 0, 0, 1, 0, 2, 0, 3};
    // Read with the low byte first, the key words would be 256, 512 and so on, and the result
    // would not be this ciphertext.
    const Block8 cipher = {0x11, 0xFB, 0xED, 0x2B, 0x01, 0x98, 0x6D, 0xE5};
    LibraryCipher idea;
    ASSERT_TRUE(idea.setKey(LibraryCipher::Kind::Idea, key));
    Block8 block = plain;
    // Encryption and decryption both run in place here, so the second call starts from the
    // ciphertext just checked.
    idea.encryptBlock(block.data(), block.data());
    EXPECT_EQ(block, cipher);
    idea.decryptBlock(block.data(), block.data());
    EXPECT_EQ(block, plain);
}

TEST(ProtectCrosscheck, InactiveKeysLeaveBuffersAlone) {
    std::mt19937 rng(8);
    // Neither setEncryptionActive nor SetupCipher is called, so new keys must count as inactive
    // even after DeriveKeys has run on them.
    KeyMaterial keys;
    keys.DeriveKeys({ALG_IDEA, MODE_PCBC, 128, POLICY_NEVER}, "unused");
    const auto plain = RandomBytes(rng, 64);
    auto buffer = plain;
    EncryptBuffer(keys, buffer);
    EXPECT_EQ(buffer, plain);
    DecryptBuffer(keys, buffer);
    EXPECT_EQ(buffer, plain);
}

} // namespace
} // namespace vk::crosscheck
