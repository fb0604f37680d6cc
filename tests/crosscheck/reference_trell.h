// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A second, deliberately plain TRELL, written again from the description of the
// cipher to check the library against.

#include <cstdint>
#include <span>
#include <vector>

namespace vk::crosscheck {

class ReferenceTrell {
public:
    // Builds the tables of `rounds` rounds (and their inverses) for `key`.
    ReferenceTrell(std::span<const std::uint8_t> key, unsigned rounds);
    ~ReferenceTrell();
    ReferenceTrell(const ReferenceTrell&) = delete;
    ReferenceTrell& operator=(const ReferenceTrell&) = delete;

    // The tables of the first rounds do not depend on how many follow, so one
    // key set-up serves every smaller round count.
    void Encrypt(const std::uint8_t* input, std::uint8_t* output, unsigned rounds) const;
    void Decrypt(const std::uint8_t* input, std::uint8_t* output, unsigned rounds) const;

    std::uint8_t table(unsigned round, unsigned position, unsigned x) const {
        return m_encryption[round * 4096 + position * 256 + x];
    }

    // One update of the generator's CRC register with one key byte.
    static std::uint32_t CrcStep(std::uint32_t crc, std::uint8_t keyByte);

    // All tables of all rounds, 16 × 256 bytes a round.
    const std::vector<std::uint8_t>& tables() const { return m_encryption; }

    // The generator alone, its CRC register and key position open to view.
    struct Generator {
        std::span<const std::uint8_t> key;
        std::uint32_t crc = 0xFFFFFFFFu;
        std::size_t index = 0;
        unsigned draw(unsigned n);
    };

    // Draws from a fresh generator over `key`, for checking the generator alone.
    static std::vector<unsigned> Draws(std::span<const std::uint8_t> key, std::span<const unsigned> limits);

private:
    std::vector<std::uint8_t> m_encryption;
    std::vector<std::uint8_t> m_decryption;
};

} // namespace vk::crosscheck
