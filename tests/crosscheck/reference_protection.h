// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Key derivation, block ciphers, chaining modes and payload length written again
// from their description, over libgcrypt for MD5, DES and IDEA and over the
// reference ZOLT and TRELL, so that every layer of the real code has an
// independent counterpart.

#include "protect/cipher_settings.h"
#include "tests/crosscheck/reference_trell.h"
#include "tests/crosscheck/reference_zolt.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace vk::crosscheck {

using Block16 = std::array<std::uint8_t, 16>;

Block16 Md5(std::span<const std::uint8_t> data);

struct ReferenceKeys {
    Block16 d1{}, d2{}, d3{}, d4{}, d5{};
    Block16 positionSeed{};
    Block16 initialVector{};
    std::array<std::uint8_t, 64> trellKey{}; // D1, D3, D4, D5
};

ReferenceKeys ReferenceDeriveKeys(std::string_view passphrase);

// One cipher keyed as the programs key it, transforming blockSize() bytes in place.
class ReferenceCipher {
public:
    ReferenceCipher(const CipherSettings& settings, std::string_view passphrase, std::uint16_t zoltStart);
    ~ReferenceCipher();
    ReferenceCipher(const ReferenceCipher&) = delete;
    ReferenceCipher& operator=(const ReferenceCipher&) = delete;

    std::size_t blockSize() const { return BlockSize(m_settings.algorithm); }
    const ReferenceKeys& keys() const { return m_keys; }
    void encrypt(std::uint8_t* block) const;
    void decrypt(std::uint8_t* block) const;

    void EncryptBuffer(std::span<std::uint8_t> buffer) const;
    void DecryptBuffer(std::span<std::uint8_t> buffer) const;

private:
    struct Gcrypt;

    CipherSettings m_settings;
    ReferenceKeys m_keys;
    std::unique_ptr<Gcrypt> m_gcrypt;
    std::unique_ptr<ReferenceZolt> m_zolt;
    std::unique_ptr<ReferenceTrell> m_trell;
};

// Single blocks under a key given outright: DES, and the two-key triple DES of
// three DES steps (first key outside, second inside).
using Block8 = std::array<std::uint8_t, 8>;
Block8 ReferenceDes(std::span<const std::uint8_t, 8> key, Block8 block, bool encrypt);
Block8 ReferenceTripleDes(std::span<const std::uint8_t, 16> key, Block8 block, bool encrypt);

// 8 + n rounded up to the block while encryption is on; disks then to 512.
std::int64_t ReferencePaddedLength(std::int64_t n, bool encryptionActive, std::size_t blockSize, bool sectors);

} // namespace vk::crosscheck
