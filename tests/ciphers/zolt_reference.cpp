/*
 * Derives two S-boxes from a passphrase and encrypts 16-byte blocks with them, singly or in cipher
 * feedback mode. The constructor works in two stages: a fixed shift-register stream shuffles
 * temporary boxes, these encrypt the repeated passphrase, and that ciphertext shuffles the final
 * boxes. encrypt only reads the boxes, while encryptCfb carries its register, key block and
 * position from call to call, starting from where the constructor left them.
 */
#include "tests/ciphers/zolt_reference.h"

#include "ciphers/zolt/zolt.h"

#include <utility>

namespace vk::zolt::reference {
namespace {

std::vector<std::uint8_t> Pattern(const std::string& passphrase, std::size_t length) {
    std::vector<std::uint8_t> out;
    while (out.size() < length) {
        for (char c : passphrase) {
            out.push_back(static_cast<std::uint8_t>(c));
        }
        // The zero separates the copies, so "ab" cut to 5 bytes is a, b, 0, a, b. It also lets the
        // loop end for an empty passphrase.
        out.push_back(0);
    }
    out.resize(length);
    return out;
}

} // namespace

std::uint32_t Zolt::word(const Entry& e) {
    // The top byte is widened first, since shifting it as an int could reach the sign bit.
    return e[0] | (e[1] << 8) | (e[2] << 16) | (static_cast<std::uint32_t>(e[3]) << 24);
}

void Zolt::identity(std::array<Entry, 256>& box) {
    for (unsigned x = 0; x < 256; ++x) {
        box[x] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x),
                  static_cast<std::uint8_t>(x)};
    }
}

// Uses 1024 stream bytes beginning at from. Each byte column is swapped on its own, so it stays a
// permutation of 0 to 255.
void Zolt::shuffle(std::array<Entry, 256>& box, unsigned from) {
    unsigned i = from;
    for (unsigned c = 0; c < 4; ++c) {
        for (unsigned x = 0; x < 256; ++x) {
            std::swap(box[x][c], box[m_stream[i]][c]);
            ++i;
        }
    }
}

Zolt::Zolt(const std::string& passphrase) {
    unsigned s = ZOLT_GENERATOR_START;
    identity(m_s1);
    identity(m_s2);
    for (auto& byte : m_stream) {
        // A 15-bit shift register: the XOR of the two lowest bits enters at bit 14, so state 1
        // becomes 0x4000 and yields byte 0.
        const unsigned f = (s & 1U) ^ ((s >> 1) & 1U);
        s = (s >> 1) | (f << 14);
        byte = static_cast<std::uint8_t>(s & 0xFF);
    }
    shuffle(m_s1, 0);
    shuffle(m_s2, 1024);

    const auto start = Pattern(passphrase, 16);
    std::copy(start.begin(), start.end(), m_register.begin());
    m_register = encrypt(m_register);
    m_position = 0;

    auto stream = encryptCfb(Pattern(passphrase, 2048));
    std::copy(stream.begin(), stream.end(), m_stream.begin());
    // The temporary boxes were needed up to the encryption above; the final shuffle must start
    // again from the identity.
    identity(m_s1);
    identity(m_s2);
    shuffle(m_s1, 0);
    shuffle(m_s2, 1024);
}

std::array<std::uint8_t, 16> Zolt::encrypt(const std::array<std::uint8_t, 16>& in) const {
    auto load = [&](unsigned offset) {
        return static_cast<std::uint32_t>(in[offset] | (in[offset + 1] << 8) | (in[offset + 2] << 16)) |
               (static_cast<std::uint32_t>(in[offset + 3]) << 24);
    };
    std::uint32_t a = load(0), b = load(4), c = load(8), d = load(12);
    for (int round = 0; round < 8; ++round) {
        a ^= s1(c & 0xFF);
        b ^= s2(d & 0xFF);
        // Rotates c and d as one 64-bit value left by 8 bits. Both halves are computed before
        // either is assigned, as each needs the other's old top byte.
        std::uint32_t c2 = (c << 8) | (d >> 24), d2 = (d << 8) | (c >> 24);
        c = c2;
        d = d2;
        c ^= s1(a & 0xFF);
        d ^= s2(b & 0xFF);
        std::uint32_t a2 = (a << 8) | (b >> 24), b2 = (b << 8) | (a >> 24);
        a = a2;
        b = b2;
    }
    std::array<std::uint8_t, 16> out{};
    const std::uint32_t words[4] = {a, b, c, d};
    for (unsigned w = 0; w < 4; ++w) {
        for (unsigned byte = 0; byte < 4; ++byte) {
            out[w * 4 + byte] = static_cast<std::uint8_t>(words[w] >> (8 * byte));
        }
    }
    return out;
}

std::vector<std::uint8_t> Zolt::encryptCfb(std::vector<std::uint8_t> data) {
    std::size_t at = 0;
    std::size_t count = data.size();
    // Finishes a block left open by the last call: at position 5, up to 11 bytes are taken.
    // Position 16 means the block is used up, so m is 0 and the loop below starts a new one.
    if (m_position != 0) {
        const std::size_t m = std::min<std::size_t>(16 - m_position, count);
        for (std::size_t j = 0; j < m; ++j) {
            data[at + j] ^= m_keyBlock[m_position + j];
            m_register[m_position + j] = data[at + j];
        }
        m_position += static_cast<unsigned>(m);
        count -= m;
        at += m;
    }
    while (count != 0) {
        m_position = static_cast<unsigned>(std::min<std::size_t>(count, 16));
        m_keyBlock = encrypt(m_register);
        for (std::size_t j = 0; j < m_position; ++j) {
            data[at + j] ^= m_keyBlock[j];
            // The ciphertext replaces the register byte by byte, so a short last block keeps the
            // old tail until a later call fills it.
            m_register[j] = data[at + j];
        }
        count -= m_position;
        at += m_position;
    }
    return data;
}

} // namespace vk::zolt::reference
