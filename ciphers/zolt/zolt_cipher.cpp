// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ciphers/zolt/zolt_cipher.h"

#include "ciphers/zolt/zolt.h"
#include "ciphers/zolt/zolt_generator.h"

#include <algorithm>
#include <string.h> // explicit_bzero

namespace vk::zolt {
namespace {

std::uint32_t LoadWord(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreWord(std::uint32_t w, std::uint8_t* p) noexcept {
    p[0] = static_cast<std::uint8_t>(w);
    p[1] = static_cast<std::uint8_t>(w >> 8);
    p[2] = static_cast<std::uint8_t>(w >> 16);
    p[3] = static_cast<std::uint8_t>(w >> 24);
}

void IdentityFill(SBox& box) noexcept {
    for (std::uint32_t x = 0; x < box.size(); ++x) {
        box[x] = x * 0x01010101U;
    }
}

// Rotates the 64-bit pair hi:lo left (or right) by one byte.
void RotateLeft(std::uint32_t& hi, std::uint32_t& lo) noexcept {
    const std::uint32_t h = (hi << 8) | (lo >> 24);
    lo = (lo << 8) | (hi >> 24);
    hi = h;
}

void RotateRight(std::uint32_t& hi, std::uint32_t& lo) noexcept {
    const std::uint32_t h = (hi >> 8) | (lo << 24);
    lo = (lo >> 8) | (hi << 24);
    hi = h;
}

constexpr int kRounds = 8;

} // namespace

void FillPassphrasePattern(std::span<const std::uint8_t> passphrase, std::span<std::uint8_t> out) noexcept {
    const std::size_t period = passphrase.size() + 1;
    std::size_t j = 0;
    for (auto& byte : out) {
        byte = j < passphrase.size() ? passphrase[j] : 0;
        j = (j + 1 == period) ? 0 : j + 1;
    }
}

Cipher::~Cipher() {
    wipe();
}

void Cipher::wipe() noexcept {
    explicit_bzero(m_s1.data(), sizeof m_s1);
    explicit_bzero(m_s2.data(), sizeof m_s2);
    explicit_bzero(m_keyStream.data(), sizeof m_keyStream);
    explicit_bzero(m_register.data(), sizeof m_register);
    explicit_bzero(m_keyBlock.data(), sizeof m_keyBlock);
    m_position = 0;
    m_keyed = false;
}

void Cipher::shuffle(SBox& box, std::size_t from) noexcept {
    std::size_t i = from;
    for (unsigned column = 0; column < 4; ++column) {
        const unsigned shift = column * 8;
        const std::uint32_t mask = 0xFFU << shift;
        for (std::size_t x = 0; x < box.size(); ++x) {
            const std::size_t y = m_keyStream[i++];
            const std::uint32_t bx = box[x] & mask;
            const std::uint32_t by = box[y] & mask;
            box[x] = (box[x] & ~mask) | by;
            box[y] = (box[y] & ~mask) | bx;
        }
    }
}

void Cipher::startCfb(std::span<const std::uint8_t> passphrase) noexcept {
    FillPassphrasePattern(passphrase, m_register);
    encryptBlock(m_register.data(), m_register.data());
    m_position = 0;
}

void Cipher::initSBoxes(std::span<const std::uint8_t> passphrase) noexcept {
    Generator generator(ZOLT_GENERATOR_START);
    IdentityFill(m_s1);
    IdentityFill(m_s2);
    for (auto& byte : m_keyStream) {
        byte = static_cast<std::uint8_t>(generator.step());
    }
    shuffle(m_s1, 0);
    shuffle(m_s2, 1024);
    m_keyed = true;

    startCfb(passphrase);
    FillPassphrasePattern(passphrase, m_keyStream);
    encryptCfb(m_keyStream);

    IdentityFill(m_s1);
    IdentityFill(m_s2);
    shuffle(m_s1, 0);
    shuffle(m_s2, 1024);
    // The buffer is only needed while the S-boxes are built.
    explicit_bzero(m_keyStream.data(), sizeof m_keyStream);
}

void Cipher::encryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept {
    if (!m_keyed) {
        std::fill_n(output, kBlockSize, std::uint8_t{0});
        return;
    }
    std::uint32_t a = LoadWord(input);
    std::uint32_t b = LoadWord(input + 4);
    std::uint32_t c = LoadWord(input + 8);
    std::uint32_t d = LoadWord(input + 12);
    for (int round = 0; round < kRounds; ++round) {
        a ^= m_s1[c & 0xFF];
        b ^= m_s2[d & 0xFF];
        RotateLeft(c, d);
        c ^= m_s1[a & 0xFF];
        d ^= m_s2[b & 0xFF];
        RotateLeft(a, b);
    }
    StoreWord(a, output);
    StoreWord(b, output + 4);
    StoreWord(c, output + 8);
    StoreWord(d, output + 12);
}

void Cipher::decryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept {
    if (!m_keyed) {
        std::fill_n(output, kBlockSize, std::uint8_t{0});
        return;
    }
    std::uint32_t a = LoadWord(input);
    std::uint32_t b = LoadWord(input + 4);
    std::uint32_t c = LoadWord(input + 8);
    std::uint32_t d = LoadWord(input + 12);
    for (int round = 0; round < kRounds; ++round) {
        RotateRight(a, b);
        c ^= m_s1[a & 0xFF];
        d ^= m_s2[b & 0xFF];
        RotateRight(c, d);
        a ^= m_s1[c & 0xFF];
        b ^= m_s2[d & 0xFF];
    }
    StoreWord(a, output);
    StoreWord(b, output + 4);
    StoreWord(c, output + 8);
    StoreWord(d, output + 12);
}

template <bool Decrypt>
void Cipher::runCfb(std::span<std::uint8_t> data) noexcept {
    if (!m_keyed) {
        // Without a key the stream would be plaintext; give zeros instead.
        std::fill(data.begin(), data.end(), std::uint8_t{0});
        return;
    }
    std::size_t done = 0;
    std::size_t count = data.size();
    auto mix = [&](std::size_t n) {
        for (std::size_t j = 0; j < n; ++j) {
            std::uint8_t& byte = data[done + j];
            if constexpr (Decrypt) {
                m_register[m_position + j] = byte;
                byte ^= m_keyBlock[m_position + j];
            } else {
                byte ^= m_keyBlock[m_position + j];
                m_register[m_position + j] = byte;
            }
        }
        done += n;
        count -= n;
    };
    if (m_position != 0) {
        const std::size_t m = std::min(kBlockSize - m_position, count);
        mix(m);
        m_position += m;
    }
    while (count != 0) {
        const std::size_t n = std::min(count, kBlockSize);
        encryptBlock(m_register.data(), m_keyBlock.data());
        m_position = 0;
        mix(n);
        m_position = n;
    }
}

void Cipher::encryptCfb(std::span<std::uint8_t> data) noexcept {
    runCfb<false>(data);
}
void Cipher::decryptCfb(std::span<std::uint8_t> data) noexcept {
    runCfb<true>(data);
}

} // namespace vk::zolt
