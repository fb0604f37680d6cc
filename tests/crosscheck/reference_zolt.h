// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A second, deliberately plain ZOLT: the same cipher written again step by step,
// so the library can be checked against something it did not produce itself.

#include <array>
#include <cstdint>
#include <string_view>

namespace vk::crosscheck {

class ReferenceZolt {
public:
    explicit ReferenceZolt(std::uint16_t generatorStart) : m_generatorStart(generatorStart) {}
    ~ReferenceZolt();
    ReferenceZolt(const ReferenceZolt&) = delete;
    ReferenceZolt& operator=(const ReferenceZolt&) = delete;

    void InitSBoxes(std::string_view passphrase);
    void Encrypt(const std::uint8_t* input, std::uint8_t* output) const;
    void Decrypt(const std::uint8_t* input, std::uint8_t* output) const;
    void EncryptCfb(std::uint8_t* data, std::uint16_t count);
    void DecryptCfb(std::uint8_t* data, std::uint16_t count);

    const std::array<std::uint32_t, 256>& s1() const { return m_s1; }
    const std::array<std::uint32_t, 256>& s2() const { return m_s2; }

private:
    std::uint8_t generatorStep();
    void identityFill();
    void shuffle(std::array<std::uint32_t, 256>& sbox, std::size_t from);
    void cfb(std::uint8_t* data, std::uint16_t count, bool decrypt);

    std::uint16_t m_generatorStart;
    std::uint16_t m_generator = 0;
    std::array<std::uint32_t, 256> m_s1{};
    std::array<std::uint32_t, 256> m_s2{};
    std::array<std::uint8_t, 2048> m_keyStream{};
    std::array<std::uint8_t, 16> m_register{};
    std::array<std::uint8_t, 16> m_keystreamBlock{};
    std::uint16_t m_position = 0;
};

// The passphrase repeated, one zero byte after each whole copy; all zeros when empty.
void PassphrasePattern(std::string_view passphrase, std::uint8_t* out, std::size_t length);

} // namespace vk::crosscheck
