// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Frozen known answers of both ciphers, run through the exported functions
// of the shared libraries. Every vector also proves the round trip and
// in-place use, and a few seeded random blocks per key prove the round trip
// beyond the frozen ones.

#include "ciphers/trell/trell.h"
#include "ciphers/zolt/zolt.h"
#include "tests/ciphers/vector_file.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using vk::testing::ReadVectorFile;
using vk::testing::VectorRecord;
using Block = std::array<std::uint8_t, 16>;

// Checks both ciphers against records read from vector files. CipherUnderTest gives the two
// libraries one interface, so RunBlockVectors can drive either: key setup, the stored block in
// both directions, the same in place, then random blocks. The exported functions take no context
// argument, so the key is state shared between calls and setKey must come first. The CFB test
// calls the exports directly, as its stream also carries state from one call to the next.
class CipherUnderTest {
public:
    virtual ~CipherUnderTest() = default;
    virtual void setKey(const VectorRecord& record) = 0;
    virtual void encrypt(const std::uint8_t* in, std::uint8_t* out) = 0;
    virtual void decrypt(const std::uint8_t* in, std::uint8_t* out) = 0;
};

class TrellExports final : public CipherUnderTest {
public:
    // Runs once after the last record, also when an ASSERT in RunBlockVectors returns early.
    ~TrellExports() override { TRELL_DONE(); }
    void setKey(const VectorRecord& record) override {
        const auto key = record.hexField("Key");
        // A failed ASSERT leaves setKey alone; RunBlockVectors still goes on with the record.
        ASSERT_EQ(SET_TRELL_KEY(key.data(), static_cast<uint16_t>(key.size()),
                                static_cast<uint16_t>(record.number("Rounds")), 1),
                  1);
    }
    void encrypt(const std::uint8_t* in, std::uint8_t* out) override { TRELL_ENCRYPT_BLOCK(in, out); }
    void decrypt(const std::uint8_t* in, std::uint8_t* out) override { TRELL_DECRYPT_BLOCK(in, out); }
};

class ZoltExports final : public CipherUnderTest {
public:
    void setKey(const VectorRecord& record) override { ZOLT_INITSBOXES(record.text("Passphrase").c_str()); }
    void encrypt(const std::uint8_t* in, std::uint8_t* out) override { ZOLT_ENCRYPT(in, out); }
    void decrypt(const std::uint8_t* in, std::uint8_t* out) override { ZOLT_DECRYPT(in, out); }
};

Block ToBlock(const std::vector<std::uint8_t>& bytes) {
    // A wrong size is reported without stopping: the copy below takes at most 16 bytes, and a
    // shorter field is filled up with zeros.
    EXPECT_EQ(bytes.size(), 16U);
    Block block{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 16), block.begin());
    return block;
}

std::string DataFile(const std::string& name) {
    return std::string(VK_TEST_DATA) + "/ciphers/" + name;
}

void RunBlockVectors(const std::string& file, CipherUnderTest& cipher) {
    const auto records = ReadVectorFile(DataFile(file));
    // Without this, a file with no records would pass with nothing checked.
    ASSERT_FALSE(records.empty());
    // Seeded once outside the loop, so records get different blocks but each run repeats them.
    // Inserting a record changes the random blocks of those after it.
    std::mt19937 random(1234);
    for (const auto& record : records) {
        SCOPED_TRACE(file + ":" + std::to_string(record.line));
        cipher.setKey(record);
        const Block in = ToBlock(record.hexField("In"));
        const Block expected = ToBlock(record.hexField("Out"));

        Block out{};
        cipher.encrypt(in.data(), out.data());
        EXPECT_EQ(out, expected);
        // Decrypts the stored answer, not the output just computed, so an encryption error does
        // not show up as a decryption error too.
        cipher.decrypt(expected.data(), out.data());
        EXPECT_EQ(out, in);

        Block buffer = in;
        cipher.encrypt(buffer.data(), buffer.data());
        EXPECT_EQ(buffer, expected) << "in place";
        cipher.decrypt(buffer.data(), buffer.data());
        EXPECT_EQ(buffer, in) << "in place";

        for (int i = 0; i < 8; ++i) {
            Block plain{};
            for (auto& byte : plain) {
                byte = static_cast<std::uint8_t>(random());
            }
            Block round = plain;
            cipher.encrypt(round.data(), round.data());
            // A cipher that copied its input would pass the round trip; this catches it. For a
            // working one, equality by chance is about 1 in 2^128.
            EXPECT_NE(round, plain);
            cipher.decrypt(round.data(), round.data());
            EXPECT_EQ(round, plain);
        }
    }
}

TEST(KnownAnswers, Trell) {
    TrellExports trell;
    RunBlockVectors("trell.vec", trell);
}

TEST(KnownAnswers, Zolt) {
    ZoltExports zolt;
    RunBlockVectors("zolt.vec", zolt);
}

// Runs one CFB stream over data in pieces whose sizes cycle through splits.
void CfbInPieces(void (*transform)(uint8_t*, uint16_t), std::vector<std::uint8_t>& data,
                 const std::vector<std::size_t>& splits) {
    std::size_t at = 0;
    // An empty piece leaves the position unchanged, so splits needs at least one non-zero size or
    // the loop would not end. With {0, 7}, 25 bytes go as 0, 7, 0, 7, 0, 7, 0, 4.
    for (std::size_t i = 0; at < data.size(); ++i) {
        // The last piece is cut to what is left: a split of 100000 on 25 bytes gives one call of
        // 25. A piece must fit the 16-bit length.
        const std::size_t n = std::min(splits[i % splits.size()], data.size() - at);
        transform(data.data() + at, static_cast<uint16_t>(n));
        at += n;
    }
}

TEST(KnownAnswers, ZoltCfbInAnySplit) {
    const auto records = ReadVectorFile(DataFile("zolt_cfb.vec"));
    ASSERT_FALSE(records.empty());
    // The whole stream at once, uneven pieces, single bytes, whole blocks, a piece across the
    // 16-byte boundary (bytes 15 and 16 in {15, 2}), and calls with length 0.
    const std::vector<std::vector<std::size_t>> splits = {{100000}, {5, 3, 17}, {1}, {16}, {15, 2}, {0, 7}};
    for (const auto& record : records) {
        SCOPED_TRACE("zolt_cfb.vec:" + std::to_string(record.line));
        const auto passphrase = record.text("Passphrase");
        const auto plain = record.hexField("Plain");
        const auto cipher = record.hexField("Cipher");
        for (const auto& split : splits) {
            auto data = plain;
            ZOLT_INITSBOXES(passphrase.c_str());
            CfbInPieces(ZOLT_ENCRYPTCFB, data, split);
            EXPECT_EQ(data, cipher) << "encrypt in pieces of " << split[0] << "...";
            // Key setup restarts the stream; without it decryption would go on from where
            // encryption stopped.
            ZOLT_INITSBOXES(passphrase.c_str());
            CfbInPieces(ZOLT_DECRYPTCFB, data, split);
            EXPECT_EQ(data, plain) << "decrypt in pieces of " << split[0] << "...";
        }
    }
}

} // namespace
