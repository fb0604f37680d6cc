// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/crosscheck/reference_trell.h"

#include "platform/secure_memory.h"

#include <array>

namespace vk::crosscheck {
namespace {

// Expands a key into byte substitution tables and their inverses, then encrypts and decrypts
// 16-byte blocks with them. The key bytes drive a CRC-32 register, Generator::draw turns that
// register into bounded numbers, and the constructor uses these to place the values of each table.
// Encrypt alternates table lookups with Transpose, while Decrypt walks the inverse tables
// backwards with TransposeInverse. The order of draws is part of the result, as one generator runs
// through all tables.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                // Entry 128 shifts down to 1 in seven steps, and the eighth then yields
                // 0xEDB88320.
                c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Bit j of output byte i comes from bit j of input byte i + j, wrapping at 16: output byte 15
// takes bit 0 from byte 15 and bit 1 from byte 0. The arrays must not overlap, since input bytes
// are read again after output has been written.
void Transpose(const std::uint8_t* in, std::uint8_t* out) {
    for (int i = 0; i < 16; ++i) {
        std::uint8_t byte = 0;
        for (int j = 0; j < 8; ++j) {
            byte |= std::uint8_t(in[(i + j) % 16] & (1u << j));
        }
        out[i] = byte;
    }
}

void TransposeInverse(const std::uint8_t* in, std::uint8_t* out) {
    for (int i = 0; i < 16; ++i) {
        std::uint8_t byte = 0;
        for (int j = 0; j < 8; ++j) {
            // Adding 16 keeps the index from going negative: i = 0, j = 7 reads byte 9.
            byte |= std::uint8_t(in[(i - j + 16) % 16] & (1u << j));
        }
        out[i] = byte;
    }
}

} // namespace

std::uint32_t ReferenceTrell::CrcStep(std::uint32_t crc, std::uint8_t keyByte) {
    return (crc >> 8) ^ CrcTable()[(crc ^ keyByte) & 0xFF];
}

// Returns a number from 0 to n inclusive, stepping the register once per attempt. A limit of 0
// uses no key byte. The key must not be empty.
unsigned ReferenceTrell::Generator::draw(unsigned n) {
    if (n == 0) {
        return 0;
    }
    // The mask is the smallest run of one bits that covers n: n = 5 gives 7, so 6 and 7 are
    // rejected and drawn again.
    unsigned mask = 0;
    for (unsigned t = n; t != 0; t >>= 1) {
        mask = mask * 2 + 1;
    }
    unsigned r = 0;
    for (unsigned attempt = 1;; ++attempt) {
        crc = CrcStep(crc, key[index]);
        if (++index >= key.size()) {
            index = 0;
        }
        r = (crc & 0xFFFF) & mask;
        // From attempt 98 on, a value that is too large is reduced instead of rejected, so the
        // loop must end. With n = 5, a 7 becomes 2; the mask is below 2n, so one subtraction is
        // enough.
        if (attempt > 97 && r > n) {
            r -= n;
        }
        if (r <= n) {
            return r;
        }
    }
}

std::vector<unsigned> ReferenceTrell::Draws(std::span<const std::uint8_t> key, std::span<const unsigned> limits) {
    Generator generator{key};
    std::vector<unsigned> out;
    for (unsigned n : limits) {
        out.push_back(generator.draw(n));
    }
    return out;
}

ReferenceTrell::ReferenceTrell(std::span<const std::uint8_t> key, unsigned rounds)
    : m_encryption(rounds * 4096), m_decryption(rounds * 4096) {
    Generator generator{key};
    for (unsigned r = 0; r < rounds; ++r) {
        for (unsigned k = 0; k < 16; ++k) {
            std::uint8_t* table = &m_encryption[r * 4096 + k * 256];
            std::array<bool, 256> used{};
            for (int v = 255; v >= 0; --v) {
                // At this point v + 1 slots are free, and c picks one by counting past free slots
                // only. If 255 went to slot 3 and the next c is 3, slots 0 to 2 are counted, 3 is
                // skipped as used, and 254 lands in slot 4.
                unsigned c = generator.draw(unsigned(v));
                unsigned slot = 0;
                for (;; ++slot) {
                    if (!used[slot]) {
                        if (c == 0) {
                            break;
                        }
                        --c;
                    }
                }
                table[slot] = std::uint8_t(v);
                used[slot] = true;
            }
            // Each value was placed exactly once, so the table is a permutation and its inverse
            // fills all 256 entries.
            for (unsigned x = 0; x < 256; ++x) {
                m_decryption[r * 4096 + k * 256 + table[x]] = std::uint8_t(x);
            }
        }
    }
}

ReferenceTrell::~ReferenceTrell() {
    SecureWipe(m_encryption.data(), m_encryption.size());
    SecureWipe(m_decryption.data(), m_decryption.size());
}

// The first round has no Transpose before it. rounds must be from 1 to the number built, and the
// local block lets input and output be the same array.
void ReferenceTrell::Encrypt(const std::uint8_t* input, std::uint8_t* output, unsigned rounds) const {
    std::array<std::uint8_t, 16> block{};
    std::array<std::uint8_t, 16> scratch{};
    for (unsigned k = 0; k < 16; ++k) {
        block[k] = m_encryption[k * 256 + input[k]];
    }
    for (unsigned r = 1; r < rounds; ++r) {
        Transpose(block.data(), scratch.data());
        for (unsigned k = 0; k < 16; ++k) {
            block[k] = m_encryption[r * 4096 + k * 256 + scratch[k]];
        }
    }
    for (unsigned k = 0; k < 16; ++k) {
        output[k] = block[k];
    }
}

void ReferenceTrell::Decrypt(const std::uint8_t* input, std::uint8_t* output, unsigned rounds) const {
    std::array<std::uint8_t, 16> block{};
    std::array<std::uint8_t, 16> scratch{};
    for (unsigned k = 0; k < 16; ++k) {
        block[k] = m_decryption[(rounds - 1) * 4096 + k * 256 + input[k]];
    }
    // r is signed so that the loop can end by passing below 0.
    for (int r = int(rounds) - 2; r >= 0; --r) {
        TransposeInverse(block.data(), scratch.data());
        for (unsigned k = 0; k < 16; ++k) {
            block[k] = m_decryption[unsigned(r) * 4096 + k * 256 + scratch[k]];
        }
    }
    for (unsigned k = 0; k < 16; ++k) {
        output[k] = block[k];
    }
}

} // namespace vk::crosscheck
