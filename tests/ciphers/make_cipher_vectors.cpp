// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes trell.vec, zolt.vec and zolt_cfb.vec from the step-by-step
// reference ciphers. Run once when the files were frozen; the files, not
// this program, are what later versions must match.
//   make_cipher_vectors <folder>

#include "ciphers/zolt/zolt.h"
#include "tests/ciphers/vector_file.h"
#include "tests/crosscheck/reference_trell.h"
#include "tests/crosscheck/reference_zolt.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, 16>;
using vk::testing::ToHex;

// Computes answers with the reference ciphers and writes them as text records to three files in
// the folder named on the command line. SampleBlocks and KeyBytes give fixed inputs, so each run
// produces the same records in the same order. The writers print a blank line and then one "name =
// value" line per field; the known answer test looks fields up by these names, so both sides must
// change together.
std::vector<Block> SampleBlocks() {
    Block zeros{};
    Block ones{};
    ones.fill(0xFF);
    Block counting{};
    for (unsigned i = 0; i < 16; ++i) {
        // The first half climbs 0x01, 0x23 up to 0xEF, the second falls 0xFE, 0xDC down to 0x10.
        counting[i] = static_cast<std::uint8_t>(i < 8 ? 0x01 + 0x22 * i : 0xFE - 0x22 * (i - 8));
    }
    Block single{};
    // One bit set, the highest of the last byte.
    single[15] = 0x80;
    return {zeros, ones, counting, single};
}

std::vector<std::uint8_t> KeyBytes(std::size_t length, unsigned multiplier, unsigned offset) {
    std::vector<std::uint8_t> key(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The cast wraps at 256: with multiplier 13 and offset 0x80, byte 9 is 245 and byte 10 is
        // 258 - 256 = 2.
        key[i] = static_cast<std::uint8_t>(i * multiplier + offset);
    }
    return key;
}

void WriteTrell(const std::string& path) {
    // Opening for output empties an existing file, so a second run replaces the frozen answers.
    std::ofstream out(path);
    out << "# TRELL known answers: key bytes (hex), rounds, one 16-byte block in and out.\n"
           "# The values come from our reference run of the step-by-step algorithm\n"
           "# (tests/crosscheck/reference_trell.cpp: linear scan for free slots, bitwise\n"
           "# transposition). Hidden data depends on them: never edit a value.\n";
    struct Case {
        std::vector<std::uint8_t> key;
        unsigned rounds;
    };
    // Four key lengths at 15 rounds, then the 16-byte key at 1 and 2 rounds, where a mismatch
    // points at a single early round, and last a one-byte key. With four blocks each, that makes
    // 28 records.
    const std::vector<Case> cases = {
        {KeyBytes(16, 1, 0), 15}, {KeyBytes(32, 7, 3), 15}, {KeyBytes(48, 13, 0x80), 15}, {KeyBytes(64, 29, 0x11), 15},
        {KeyBytes(16, 1, 0), 1},  {KeyBytes(16, 1, 0), 2},  {KeyBytes(1, 0, 0xA5), 3},
    };
    for (const auto& c : cases) {
        // The round count goes to both the key setup and Encrypt, and the two must agree.
        const vk::crosscheck::ReferenceTrell trell(c.key, c.rounds);
        for (const Block& in : SampleBlocks()) {
            Block encrypted{};
            trell.Encrypt(in.data(), encrypted.data(), c.rounds);
            out << "\nKey = " << ToHex(c.key.data(), c.key.size()) << "\nRounds = " << c.rounds
                << "\nIn = " << ToHex(in.data(), 16) << "\nOut = " << ToHex(encrypted.data(), 16) << "\n";
        }
    }
}

// Lengths 15 and 16 lie just below and at the block size.
const std::vector<std::string> kPassphrases = {
    "", "a", "secret", "abcdefghijklmno", "abcdefghijklmnop", "The quick brown fox jumps over the lazy dog",
};

void WriteZolt(const std::string& path) {
    std::ofstream out(path);
    out << "# ZOLT known answers: passphrase (text to the end of the line, may be empty),\n"
           "# one 16-byte block in and out (hex), encrypted right after key setup.\n"
           "# The values come from our reference run of the step-by-step algorithm\n"
           "# (tests/crosscheck/reference_zolt.cpp) with the generator start value of zolt.h.\n"
           "# Hidden data depends on them: never edit a value.\n";
    for (const auto& passphrase : kPassphrases) {
        // A new object for each passphrase starts the generator afresh, so an answer does not
        // depend on the passphrases before it.
        vk::crosscheck::ReferenceZolt zolt(ZOLT_GENERATOR_START);
        zolt.InitSBoxes(passphrase);
        // These blocks share one key setup, while the test sets the key for each record. The
        // answers fit both only because encrypting a block must leave the key state as it was.
        for (const Block& in : SampleBlocks()) {
            Block encrypted{};
            zolt.Encrypt(in.data(), encrypted.data());
            // An empty passphrase gets no space after the equals sign, so the line has no trailing
            // blank.
            out << "\nPassphrase =" << (passphrase.empty() ? "" : " ") << passphrase
                << "\nIn = " << ToHex(in.data(), 16) << "\nOut = " << ToHex(encrypted.data(), 16) << "\n";
        }
    }
}

void WriteZoltCfb(const std::string& path) {
    std::ofstream out(path);
    out << "# ZOLT CFB known answers: passphrase, then plaintext and ciphertext (hex) of\n"
           "# one CFB stream started by key setup. The values come from our reference run\n"
           "# of the step-by-step algorithm (tests/crosscheck/reference_zolt.cpp).\n"
           "# Hidden data depends on them: never edit a value.\n";
    for (const auto& passphrase : kPassphrases) {
        // Less than a block, one block and 9 bytes, and six blocks and 4 bytes, so each stream
        // ends inside a block.
        for (std::size_t length : {std::size_t{1}, std::size_t{25}, std::size_t{100}}) {
            // Built again for each length; a reused object would continue the previous stream
            // instead of starting one.
            vk::crosscheck::ReferenceZolt zolt(ZOLT_GENERATOR_START);
            zolt.InitSBoxes(passphrase);
            const auto plain = KeyBytes(length, 37, 5);
            // EncryptCfb overwrites its buffer, so the plaintext is kept apart for the record.
            auto cipher = plain;
            zolt.EncryptCfb(cipher.data(), static_cast<std::uint16_t>(cipher.size()));
            out << "\nPassphrase =" << (passphrase.empty() ? "" : " ") << passphrase
                << "\nPlain = " << ToHex(plain.data(), plain.size())
                << "\nCipher = " << ToHex(cipher.data(), cipher.size()) << "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cipher_vectors <folder>\n");
        return 2;
    }
    // The folder must exist already, as opening an output file does not create it.
    const std::string folder = argv[1];
    WriteTrell(folder + "/trell.vec");
    WriteZolt(folder + "/zolt.vec");
    WriteZoltCfb(folder + "/zolt_cfb.vec");
    return 0;
}
