// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The TRELL cipher: R rounds of byte substitution through one key-drawn
// permutation per round and byte position, with a bit transposition between
// consecutive rounds.

#include "ciphers/trell/trell_table_block.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vk::trell {

inline constexpr std::size_t kBlockSize = 16;
inline constexpr std::size_t kRoundTableBytes = 16 * 256;
inline constexpr std::uint16_t kMaxRounds = 15; // R x 4096 fits 16 bits

enum class KeyResult { Set, Refused, OutOfMemory };

class Cipher {
public:
    Cipher() noexcept = default;
    ~Cipher() = default; // the table blocks wipe themselves
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    // Refused (rounds outside 1..15, empty key) leaves the current key as it
    // is; otherwise the old tables are wiped first, and out of memory leaves
    // no key at all.
    KeyResult setKey(std::span<const std::uint8_t> key, std::uint16_t rounds, bool withInverse) noexcept;
    void done() noexcept;

    // In place is allowed. With no usable tables the output is zeros.
    void encryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept;
    void decryptBlock(const std::uint8_t* input, std::uint8_t* output) const noexcept;

    std::uint16_t rounds() const noexcept { return m_rounds; }
    bool hasKey() const noexcept { return static_cast<bool>(m_encryption); }
    bool hasInverse() const noexcept { return static_cast<bool>(m_decryption); }
    std::span<const std::uint8_t> encryptionTables() const noexcept {
        return {m_encryption.data(), m_encryption.size()};
    }
    std::span<const std::uint8_t> decryptionTables() const noexcept {
        return {m_decryption.data(), m_decryption.size()};
    }

private:
    std::uint16_t m_rounds = 0;
    TableBlock m_encryption;
    TableBlock m_decryption;
};

} // namespace vk::trell
