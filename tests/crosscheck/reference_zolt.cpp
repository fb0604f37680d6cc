// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/crosscheck/reference_zolt.h"

#include "platform/secure_memory.h"

#include <algorithm>
#include <utility>

namespace vk::crosscheck {
namespace {

// Implements a 16-byte block cipher with two tables of 256 words, and a CFB stream on top of it.
// InitSBoxes must run before data is processed: it builds temporary tables from the generator's
// start value, uses them to encrypt a pattern made from the passphrase, and shuffles the final
// tables with the result. Encrypt and Decrypt only read the tables, while the CFB methods also
// advance a register and a position that persist between calls. Words are loaded and stored with
// the low byte first.
std::uint32_t LoadWord(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void StoreWord(std::uint8_t* p, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) {
        p[i] = std::uint8_t(w >> (8 * i));
    }
}

// The 64-bit pair hi:lo rotated by one byte.
void RotateLeft(std::uint32_t& hi, std::uint32_t& lo) {
    // Both halves are computed before either is written, as each needs the other's old value.
    // 11223344:55667788 becomes 22334455:66778811.
    const std::uint32_t h = (hi << 8) | (lo >> 24);
    const std::uint32_t l = (lo << 8) | (hi >> 24);
    hi = h;
    lo = l;
}

void RotateRight(std::uint32_t& hi, std::uint32_t& lo) {
    const std::uint32_t h = (hi >> 8) | (lo << 24);
    const std::uint32_t l = (lo >> 8) | (hi << 24);
    hi = h;
    lo = l;
}

} // namespace

// Repeats the passphrase with a zero byte after each copy, cut off at length: "ab" over 7 bytes
// gives a, b, 0, a, b, 0, a. An empty passphrase gives all zeros, and has its own branch because
// the copy loop would add nothing.
void PassphrasePattern(std::string_view passphrase, std::uint8_t* out, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        if (passphrase.empty()) {
            out[i++] = 0;
            continue;
        }
        for (std::size_t j = 0; j < passphrase.size() && i < length; ++j) {
            out[i++] = std::uint8_t(passphrase[j]);
        }
        if (i < length) {
            out[i++] = 0;
        }
    }
}

ReferenceZolt::~ReferenceZolt() {
    SecureWipe(m_s1.data(), sizeof m_s1);
    SecureWipe(m_s2.data(), sizeof m_s2);
    SecureWipe(m_keyStream.data(), m_keyStream.size());
    SecureWipe(m_register.data(), m_register.size());
    SecureWipe(m_keystreamBlock.data(), m_keystreamBlock.size());
}

// Shifts the state right and feeds the XOR of its two lowest bits into bit 14, then returns the
// new low byte. State 2 becomes 0x4001 and returns 1. A zero state stays zero.
std::uint8_t ReferenceZolt::generatorStep() {
    const std::uint16_t s = m_generator;
    const std::uint16_t f = (s & 1u) ^ ((s >> 1) & 1u);
    m_generator = std::uint16_t((s >> 1) | (f << 14));
    return std::uint8_t(m_generator & 0xFF);
}

// Entry 0x12 becomes 0x12121212, so each of the four byte columns starts as the identity
// permutation.
void ReferenceZolt::identityFill() {
    for (std::uint32_t x = 0; x < 256; ++x) {
        m_s1[x] = x * 0x01010101u;
        m_s2[x] = x * 0x01010101u;
    }
}

// Shuffles the four byte columns separately, using 1024 bytes of m_keyStream from the given
// offset. Bytes are only swapped, so each column stays a permutation. On a fresh table, the first
// swap with y = 5 turns entry 0 into 0x00000005 and entry 5 into 0x05050500.
void ReferenceZolt::shuffle(std::array<std::uint32_t, 256>& sbox, std::size_t from) {
    std::size_t i = from;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t mask = 0xFFu << (8 * c);
        for (std::size_t x = 0; x < 256; ++x) {
            const std::size_t y = m_keyStream[i];
            const std::uint32_t bx = sbox[x] & mask;
            const std::uint32_t by = sbox[y] & mask;
            sbox[x] = (sbox[x] & ~mask) | by;
            sbox[y] = (sbox[y] & ~mask) | bx;
            ++i;
        }
    }
}

void ReferenceZolt::InitSBoxes(std::string_view passphrase) {
    // Restarting the generator makes a repeated call with the same passphrase give the same
    // tables.
    m_generator = m_generatorStart;
    identityFill();
    for (auto& byte : m_keyStream) {
        byte = generatorStep();
    }
    shuffle(m_s1, 0);
    shuffle(m_s2, 1024);

    // The encrypted pattern is the starting register for the CFB pass. Position 0 makes that pass
    // begin with a new keystream block instead of the rest of an old one.
    PassphrasePattern(passphrase, m_register.data(), m_register.size());
    Encrypt(m_register.data(), m_register.data());
    m_position = 0;

    PassphrasePattern(passphrase, m_keyStream.data(), m_keyStream.size());
    // This must use the temporary tables, so it comes before the second identityFill. It
    // overwrites the generator bytes with the 2048 that drive the final shuffles.
    EncryptCfb(m_keyStream.data(), 2048);

    identityFill();
    shuffle(m_s1, 0);
    shuffle(m_s2, 1024);
}

void ReferenceZolt::Encrypt(const std::uint8_t* input, std::uint8_t* output) const {
    std::uint32_t a = LoadWord(input), b = LoadWord(input + 4), c = LoadWord(input + 8), d = LoadWord(input + 12);
    // Each half-round changes one pair of words using the low bytes of the other, then rotates the
    // pair just used, so Decrypt can find the same table indexes again.
    for (int round = 0; round < 8; ++round) {
        a ^= m_s1[c & 0xFF];
        b ^= m_s2[d & 0xFF];
        RotateLeft(c, d);
        c ^= m_s1[a & 0xFF];
        d ^= m_s2[b & 0xFF];
        RotateLeft(a, b);
    }
    StoreWord(output, a);
    StoreWord(output + 4, b);
    StoreWord(output + 8, c);
    StoreWord(output + 12, d);
}

void ReferenceZolt::Decrypt(const std::uint8_t* input, std::uint8_t* output) const {
    std::uint32_t a = LoadWord(input), b = LoadWord(input + 4), c = LoadWord(input + 8), d = LoadWord(input + 12);
    for (int round = 0; round < 8; ++round) {
        // Undoes the steps of Encrypt in reverse order; the rotation comes first because it was
        // last there.
        RotateRight(a, b);
        c ^= m_s1[a & 0xFF];
        d ^= m_s2[b & 0xFF];
        RotateRight(c, d);
        a ^= m_s1[c & 0xFF];
        b ^= m_s2[d & 0xFF];
    }
    StoreWord(output, a);
    StoreWord(output + 4, b);
    StoreWord(output + 8, c);
    StoreWord(output + 12, d);
}

// The register always collects ciphertext, so decryption stores the byte before the XOR and
// encryption after it. Both directions share the register and position, so one object follows one
// stream at a time.
void ReferenceZolt::cfb(std::uint8_t* data, std::uint16_t count, bool decrypt) {
    auto step = [&](std::size_t registerIndex, std::size_t keyIndex, std::uint8_t& byte) {
        if (decrypt) {
            m_register[registerIndex] = byte;
            byte ^= m_keystreamBlock[keyIndex];
        } else {
            byte ^= m_keystreamBlock[keyIndex];
            m_register[registerIndex] = byte;
        }
    };
    // Uses up the keystream block left by the previous call, where m_position counts the bytes
    // already taken. After a call with 20 bytes it is 4, so a call with 12 more finishes that
    // block and matches a single call with 32. At 16 nothing is left and m is 0.
    if (m_position != 0) {
        const std::uint16_t m = std::min<std::uint16_t>(std::uint16_t(16 - m_position), count);
        for (std::uint16_t j = 0; j < m; ++j) {
            step(m_position + j, m_position + j, data[j]);
        }
        m_position = std::uint16_t(m_position + m);
        count = std::uint16_t(count - m);
        data += m;
    }
    while (count != 0) {
        m_position = std::min<std::uint16_t>(count, 16);
        Encrypt(m_register.data(), m_keystreamBlock.data());
        for (std::uint16_t j = 0; j < m_position; ++j) {
            step(j, j, data[j]);
        }
        count = std::uint16_t(count - m_position);
        data += m_position;
    }
}

void ReferenceZolt::EncryptCfb(std::uint8_t* data, std::uint16_t count) {
    cfb(data, count, false);
}
void ReferenceZolt::DecryptCfb(std::uint8_t* data, std::uint16_t count) {
    cfb(data, count, true);
}

} // namespace vk::crosscheck
