// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Known answers for the digest and the library block ciphers. MD5 vectors from
// RFC 1321 appendix A.5; DES from FIPS 81 / the classic "Now is t" example and
// the all-zero key; IDEA from the algorithm's published example (key 0001..0008).

#include "protect/crypto_library.h"
#include "protect/digest.h"
#include "protect/library_cipher.h"
#include "protect/md5_counter.h"
#include "test_bytes.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <random>

namespace vk {
namespace {

using test::FromHex;
using test::ToHex;

// Compares the digest, the block ciphers and the counter digests with fixed answers, with one
// another and with libgcrypt. The digest and cipher tests turn results into lower-case hex, so a
// failure shows a readable value. A LibraryCipher has to be given its key before it handles a
// block, and the tests assert that setKey succeeded before going on. The counter test runs three
// batch routines from the same start, requires them to agree, then recomputes the digests one at a
// time.
TEST(Md5Digest, MatchesRfc1321Vectors) {
    const struct {
        std::string_view text;
        std::string_view digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The 80-character text is the one row that needs more than one 64-byte MD5 block: with its
    // padding it fills two.
    for (const auto& c : cases) {
        Md5Value out{};
        Md5Digest(c.text.data(), c.text.size(), out.data());
        EXPECT_EQ(ToHex(out), c.digest) << c.text;
    }
}

TEST(Md5Digest, MayWriteOverItsOwnInput) {
    Md5Value state{};
    Md5Digest("abc", 3, state.data());
    Md5Value expected{};
    // The expected value goes to a buffer of its own first, because the next call destroys the
    // input.
    Md5Digest(state.data(), 16, expected.data());
    Md5Digest(state.data(), 16, state.data());
    EXPECT_EQ(state, expected);
    // 30000 is 0x7530, and the word is hashed low byte first, as 30 75 00 00.
    EXPECT_EQ(ToHex(Md5OfWord(30000)), "b3ada69f615c08c34bd0e79227bc1322");
}

TEST(LibraryCipher, DesKnownAnswersAcceptWeakKeysAndIgnoreParity) {
    const struct {
        std::string_view key, plain, cipher;
    } cases[] = {
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
        {"0123456789abcdef", "68652074696d6520", "6a271787ab8883f9"},
        {"0000000000000000", "0000000000000000", "8ca64de9c1b123a7"}, // weak key, parity bits all wrong
        {"0101010101010101", "0000000000000000", "8ca64de9c1b123a7"}, // the same key with parity set
        {"fefefefefefefefe", "ffffffffffffffff", "7359b2163e4edc58"}, // another weak key
    };
    for (const auto& c : cases) {
        LibraryCipher des;
        // The key bytes are a temporary that is gone after this statement, so setKey must be done
        // with them when it returns.
        ASSERT_TRUE(des.setKey(LibraryCipher::Kind::Des, FromHex(c.key))) << c.key;
        auto block = FromHex(c.plain);
        std::vector<std::uint8_t> out(8);
        des.encryptBlock(block.data(), out.data());
        // Checked before decrypting, which overwrites out.
        EXPECT_EQ(ToHex(out), c.cipher) << c.key;
        des.decryptBlock(out.data(), out.data()); // in place
        EXPECT_EQ(ToHex(out), c.plain) << c.key;
    }
}

TEST(LibraryCipher, TripleDesIsEncryptDecryptEncryptWithFirstKeyOutside) {
    // The space only parts the two 8-byte halves that k1 and k2 take below.
    const auto key = FromHex("0123456789abcdef fedcba9876543210");
    LibraryCipher k1, k2, triple;
    ASSERT_TRUE(k1.setKey(LibraryCipher::Kind::Des, std::span(key).first(8)));
    ASSERT_TRUE(k2.setKey(LibraryCipher::Kind::Des, std::span(key).subspan(8)));
    ASSERT_TRUE(triple.setKey(LibraryCipher::Kind::TripleDes, key));
    auto block = FromHex("4e6f772069732074");
    std::vector<std::uint8_t> x(8), y(8);
    // The reference is built from single DES while block still holds the plaintext; the triple
    // call overwrites it.
    k1.encryptBlock(block.data(), y.data());
    k2.decryptBlock(y.data(), x.data());
    k1.encryptBlock(x.data(), y.data());
    triple.encryptBlock(block.data(), block.data());
    EXPECT_EQ(block, y);
    // Equal halves reduce it to single DES, which the library must not refuse.
    const auto doubled = FromHex("0123456789abcdef 0123456789abcdef");
    // With equal halves the middle decryption undoes the first encryption, which leaves one DES
    // pass and the first answer of the DES table. The object already has a key, so setKey must
    // also replace an old one.
    ASSERT_TRUE(triple.setKey(LibraryCipher::Kind::TripleDes, doubled));
    auto plain = FromHex("4e6f772069732074");
    triple.encryptBlock(plain.data(), plain.data());
    EXPECT_EQ(ToHex(plain), "3fa40e8a984d4815");
}

TEST(LibraryCipher, IdeaPublishedExampleBigEndianWords) {
    LibraryCipher idea;
    // The key is the eight 16-bit words 1 to 8, high byte first. Read low byte first, 0001 would
    // become 0100 and the answer would differ.
    ASSERT_TRUE(idea.setKey(LibraryCipher::Kind::Idea, FromHex("00010002000300040005000600070008")));
    auto block = FromHex("0000000100020003");
    idea.encryptBlock(block.data(), block.data());
    EXPECT_EQ(ToHex(block), "11fbed2b01986de5");
    idea.decryptBlock(block.data(), block.data());
    EXPECT_EQ(ToHex(block), "0000000100020003");
}

TEST(Md5Counter, SingleAndBatchedDigestsMatchTheLibraryLaneForLane) {
    // This test calls libgcrypt directly further down, and libgcrypt must be initialised before
    // that.
    EnsureCryptoLibrary();
    // A fixed seed gives the same starts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Start values near the wrap make sure no carry passes between the words.
    std::vector<std::array<std::uint32_t, 4>> starts = {{0xfffffffeu, 0xfffffff9u, 0, 0x7fffffffu}};
    for (int i = 0; i < 20; ++i) {
        starts.push_back({static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()),
                          static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random())});
    }
    for (auto start : starts) {
        // Four full rounds of lanes; a digest takes four words, hence the buffers of 4 * digests.
        constexpr std::size_t digests = 4 * kMd5CounterLanes;
        std::vector<std::uint32_t> batched(4 * digests), baseline(4 * digests), portable(4 * digests);
        // Each routine advances the counter it is given, so each gets a copy, and the copies must
        // end up equal too.
        auto c1 = start, c2 = start, c3 = start;
        Md5CounterBatch(c1, batched.data(), digests);
        Md5CounterBatchBaseline(c2, baseline.data(), digests);
        Md5CounterBatchPortable(c3, portable.data(), digests);
        ASSERT_EQ(c1, c3);
        ASSERT_EQ(c2, c3);
        ASSERT_EQ(batched, portable);
        ASSERT_EQ(baseline, portable);

        auto counter = start;
        for (std::size_t j = 0; j < digests; ++j) {
            std::uint8_t bytes[16], digest[16];
            for (std::size_t w = 0; w < 4; ++w) {
                // The step comes before the hash, so the first digest is of start plus one in
                // every word. In the first start, word 0 goes to ffffffff and then to 0, while
                // word 1 just goes on to fffffffb.
                counter[w] += 1;
                for (int k = 0; k < 4; ++k) {
                    // Low byte first on any machine: 0x9fa6adb4 becomes b4 ad a6 9f.
                    bytes[4 * w + k] = static_cast<std::uint8_t>(counter[w] >> (8 * k));
                }
            }
            gcry_md_hash_buffer(GCRY_MD_MD5, digest, bytes, 16);
            for (std::size_t w = 0; w < 4; ++w) {
                // The top byte is cast because it would otherwise be shifted as an int, where 0x80
                // << 24 does not fit.
                const std::uint32_t word = digest[4 * w] | digest[4 * w + 1] << 8 | digest[4 * w + 2] << 16 |
                                           static_cast<std::uint32_t>(digest[4 * w + 3]) << 24;
                // Checking batched is enough, as the other two were found equal to portable.
                ASSERT_EQ(batched[4 * j + w], word) << "digest " << j << " word " << w;
            }
        }
    }
}

} // namespace
} // namespace vk
