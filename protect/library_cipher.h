// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// DES, triple DES and IDEA block operations from libgcrypt. One object holds one
// key schedule (a library handle in its secure pool) for a whole hide or reveal;
// blocks then go through it without any set-up per block.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vk {

class LibraryCipher {
public:
    enum class Kind { Des, TripleDes, Idea };

    LibraryCipher() = default;
    ~LibraryCipher() { clear(); }
    LibraryCipher(const LibraryCipher&) = delete;
    LibraryCipher& operator=(const LibraryCipher&) = delete;
    LibraryCipher(LibraryCipher&& other) noexcept;
    LibraryCipher& operator=(LibraryCipher&& other) noexcept;

    // DES: 8 key bytes, any of them (parity bits ignored, weak keys accepted).
    // TripleDes: 16 bytes K1|K2, encrypt-decrypt-encrypt with K1 outside.
    // Idea: 16 bytes; the decryption subkeys are the inverted schedule.
    // False only if the library cannot give a handle.
    bool setKey(Kind kind, std::span<const std::uint8_t> key);
    bool hasKey() const noexcept { return m_handle != nullptr; }

    // One 8-byte block; `in` and `out` may be the same buffer.
    void encryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void decryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    // `length` bytes, whole blocks, each on its own (no chaining), in place: one call
    // into the library instead of one a block.
    void encryptBlocks(std::uint8_t* data, std::size_t length) const;
    void decryptBlocks(std::uint8_t* data, std::size_t length) const;

    // Releases the handle; the library wipes the schedule.
    void clear() noexcept;

private:
    void* m_handle = nullptr; // gcry_cipher_hd_t
};

} // namespace vk
