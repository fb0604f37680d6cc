/*
 * Turns a key into one byte permutation per round and byte position, and uses them for a 16-byte
 * block cipher of table lookups and bit transpositions. The constructor fills the CRC table first
 * because draw reads it, then builds the forward tables in round and position order, then inverts
 * them. Every nonzero draw moves the shared m_crc and m_index, so the order of draws decides the
 * tables. Afterwards encrypt and decrypt only read those tables.
 */
#include "tests/ciphers/trell_reference.h"

namespace vk::trell::reference {

Trell::Trell(const std::vector<std::uint8_t>& key, unsigned rounds) : m_key(key), m_rounds(rounds) {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        // Eight right shifts fold the polynomial in whenever a one bit falls out. Index 128 loses
        // its bit only on the last shift, so its entry is 0xEDB88320 itself.
        for (int shift = 0; shift < 8; ++shift) {
            const bool out = (value & 1U) != 0;
            value >>= 1;
            if (out) {
                value ^= 0xEDB88320U;
            }
        }
        m_crcTable[i] = value;
    }
    m_encryption.assign(rounds * 4096, 0);
    for (unsigned r = 0; r < rounds; ++r) {
        for (unsigned k = 0; k < 16; ++k) {
            buildPermutation(&m_encryption[r * 4096 + k * 256]);
        }
    }
    m_decryption.assign(rounds * 4096, 0);
    for (unsigned r = 0; r < rounds; ++r) {
        for (unsigned k = 0; k < 16; ++k) {
            for (unsigned x = 0; x < 256; ++x) {
                // Forward table entry x -> y becomes y -> x at the same round and position offset.
                m_decryption[r * 4096 + k * 256 + m_encryption[r * 4096 + k * 256 + x]] =
                    static_cast<std::uint8_t>(x);
            }
        }
    }
}

// Returns a value from 0 to n. A range of 0 uses no key byte and leaves the state alone; any other
// range needs a non-empty key.
std::uint16_t Trell::draw(std::uint16_t n) {
    if (n == 0) {
        return 0;
    }
    std::uint16_t mask = 0;
    std::uint16_t shifted = n;
    // Builds the smallest all-ones mask that covers n: 5 gives 7.
    while (shifted != 0) {
        shifted >>= 1;
        mask = static_cast<std::uint16_t>(mask * 2 + 1);
    }
    std::uint16_t r = 0;
    unsigned attempt = 0;
    do {
        ++attempt;
        m_crc = ((m_crc >> 8) & 0x00FFFFFFU) ^ m_crcTable[(m_crc ^ m_key[m_index]) & 0xFF];
        m_index = static_cast<std::uint16_t>(m_index + 1);
        if (m_index >= m_key.size()) {
            m_index = 0;
        }
        r = static_cast<std::uint16_t>((m_crc & 0xFFFF) & mask);
        // From attempt 98 on, a value that is too large is reduced instead of redrawn. The mask is
        // below 2n, so one subtraction always fits: for n = 5, 7 becomes 2.
        if (attempt > 97 && r > n) {
            r = static_cast<std::uint16_t>(r - n);
        }
    } while (r > n);
    return r;
}

// Places 255 down to 0, each in the free slot numbered by a draw. With v + 1 slots still free and
// a draw of at most v, a slot is always found.
void Trell::buildPermutation(std::uint8_t* table) {
    std::array<std::uint16_t, 256> used{};
    for (int v = 255; v >= 0; --v) {
        const std::uint16_t c = draw(static_cast<std::uint16_t>(v));
        unsigned seen = 0;
        for (unsigned slot = 0; slot < 256; ++slot) {
            if (used[slot] == 0) {
                if (seen == c) {
                    table[slot] = static_cast<std::uint8_t>(v);
                    used[slot] = 1;
                    break;
                }
                ++seen;
            }
        }
    }
}

// Bit j of byte i moves to byte i - j, modulo 16: bit 3 of byte 1 goes to byte 14.
std::array<std::uint8_t, 16> Trell::transpose(const std::array<std::uint8_t, 16>& in) {
    std::array<std::uint8_t, 16> out{};
    for (unsigned i = 0; i < 16; ++i) {
        for (unsigned j = 0; j < 8; ++j) {
            if ((in[(i + j) % 16] >> j) & 1U) {
                out[i] = static_cast<std::uint8_t>(out[i] | (1U << j));
            }
        }
    }
    return out;
}

std::array<std::uint8_t, 16> Trell::inverseTranspose(const std::array<std::uint8_t, 16>& in) {
    std::array<std::uint8_t, 16> out{};
    for (unsigned i = 0; i < 16; ++i) {
        for (unsigned j = 0; j < 8; ++j) {
            if ((in[(i + 16 - j) % 16] >> j) & 1U) {
                out[i] = static_cast<std::uint8_t>(out[i] | (1U << j));
            }
        }
    }
    return out;
}

// Round 0 has no transposition before it, so its lookup stands outside the loop. Needs at least
// one round, as zero rounds leave the tables empty.
std::array<std::uint8_t, 16> Trell::encrypt(const std::array<std::uint8_t, 16>& in) const {
    std::array<std::uint8_t, 16> out{};
    for (unsigned k = 0; k < 16; ++k) {
        out[k] = m_encryption[0 * 4096 + k * 256 + in[k]];
    }
    for (unsigned r = 1; r < m_rounds; ++r) {
        const auto scratch = transpose(out);
        for (unsigned k = 0; k < 16; ++k) {
            out[k] = m_encryption[r * 4096 + k * 256 + scratch[k]];
        }
    }
    return out;
}

std::array<std::uint8_t, 16> Trell::decrypt(const std::array<std::uint8_t, 16>& in) const {
    std::array<std::uint8_t, 16> out{};
    for (unsigned k = 0; k < 16; ++k) {
        out[k] = m_decryption[(m_rounds - 1) * 4096 + k * 256 + in[k]];
    }
    // Signed, so that the countdown can pass 0; with one round it starts at -1 and the loop is
    // skipped.
    for (int r = static_cast<int>(m_rounds) - 2; r >= 0; --r) {
        const auto scratch = inverseTranspose(out);
        for (unsigned k = 0; k < 16; ++k) {
            out[k] = m_decryption[static_cast<unsigned>(r) * 4096 + k * 256 + scratch[k]];
        }
    }
    return out;
}

} // namespace vk::trell::reference
