// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The ZOLT cipher: two key-dependent S-boxes of 256 32-bit words, an
// eight-round block transform over four little-endian words, and a byte-wise
// CFB stream that key setup itself uses.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vk::zolt {

inline constexpr std::size_t kBlockSize = 16;
inline constexpr std::size_t kKeyStreamSize = 2048;
using SBox = std::array<std::uint32_t, 256>;
using Block = std::array<std::uint8_t, kBlockSize>;

// Repeats the passphrase with one zero byte after each complete copy; an
// empty passphrase gives zeros.
void FillPassphrasePattern(std::span<const std::uint8_t> passphrase, std::span<std::uint8_t> out) noexcept;

class Cipher {
public:
    constexpr Cipher() noexcept = default;
    ~Cipher();
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    void initSBoxes(std::span<const std::uint8_t> passphrase) noexcept;

    // Input is read whole before output is written: in place is allowed.
    // Unkeyed, the output is zeros so that no plaintext passes through.
    void encryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept;
    void decryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept;

    void encryptCfb(std::span<std::uint8_t> data) noexcept;
    void decryptCfb(std::span<std::uint8_t> data) noexcept;

    // Zeroes every table and the stream state; the cipher is unkeyed after.
    void wipe() noexcept;

    bool keyed() const noexcept { return m_keyed; }
    const SBox& sbox1() const noexcept { return m_s1; }
    const SBox& sbox2() const noexcept { return m_s2; }

private:
    void shuffle(SBox& box, std::size_t from) noexcept;
    void startCfb(std::span<const std::uint8_t> passphrase) noexcept;
    template <bool Decrypt>
    void runCfb(std::span<std::uint8_t> data) noexcept;

    SBox m_s1{};
    SBox m_s2{};
    std::array<std::uint8_t, kKeyStreamSize> m_keyStream{};
    Block m_register{};
    Block m_keyBlock{};
    std::size_t m_position = 0; // bytes of m_keyBlock already used
    bool m_keyed = false;
};

} // namespace vk::zolt
