// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/library_cipher.h"

#include "platform/secure_memory.h"
#include "protect/crypto_library.h"

#include <gcrypt.h>

#include <algorithm>
#include <utility>

namespace vk {

namespace {

gcry_cipher_hd_t Handle(void* h) {
    return static_cast<gcry_cipher_hd_t>(h);
}

} // namespace

LibraryCipher::LibraryCipher(LibraryCipher&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

LibraryCipher& LibraryCipher::operator=(LibraryCipher&& other) noexcept {
    if (this != &other) {
        clear();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

bool LibraryCipher::setKey(Kind kind, std::span<const std::uint8_t> key) {
    EnsureCryptoLibrary();
    clear();
    int algo = GCRY_CIPHER_IDEA;
    std::uint8_t material[24];
    std::size_t length = 0;
    switch (kind) {
    case Kind::Des:
        if (key.size() < 8) {
            return false;
        }
        algo = GCRY_CIPHER_DES;
        length = 8;
        std::copy_n(key.begin(), 8, material);
        break;
    case Kind::TripleDes:
        // Two-key EDE is three-key EDE with K3 = K1.
        if (key.size() < 16) {
            return false;
        }
        algo = GCRY_CIPHER_3DES;
        length = 24;
        std::copy_n(key.begin(), 16, material);
        std::copy_n(key.begin(), 8, material + 16);
        break;
    case Kind::Idea:
        if (key.size() < 16) {
            return false;
        }
        algo = GCRY_CIPHER_IDEA;
        length = 16;
        std::copy_n(key.begin(), 16, material);
        break;
    }
    WipeOnExit wipeMaterial(material);

    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, algo, GCRY_CIPHER_MODE_ECB, GCRY_CIPHER_SECURE) != 0) {
        return false;
    }
    // Keys come straight from digests: weak and semi-weak DES keys must work too.
    gcry_cipher_ctl(handle, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
    const gcry_error_t rc = gcry_cipher_setkey(handle, material, length);
    if (rc != 0 && gcry_err_code(rc) != GPG_ERR_WEAK_KEY) {
        gcry_cipher_close(handle);
        return false;
    }
    m_handle = handle;
    return true;
}

void LibraryCipher::encryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    if (m_handle == nullptr) {
        std::fill_n(out, 8, std::uint8_t{0}); // never pass data through unkeyed
        return;
    }
    if (in == out) {
        gcry_cipher_encrypt(Handle(m_handle), out, 8, nullptr, 0);
    } else {
        gcry_cipher_encrypt(Handle(m_handle), out, 8, in, 8);
    }
}

void LibraryCipher::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    if (m_handle == nullptr) {
        std::fill_n(out, 8, std::uint8_t{0}); // never pass data through unkeyed
        return;
    }
    if (in == out) {
        gcry_cipher_decrypt(Handle(m_handle), out, 8, nullptr, 0);
    } else {
        gcry_cipher_decrypt(Handle(m_handle), out, 8, in, 8);
    }
}

void LibraryCipher::encryptBlocks(std::uint8_t* data, std::size_t length) const {
    if (m_handle == nullptr) {
        std::fill_n(data, length, std::uint8_t{0}); // never pass data through unkeyed
        return;
    }
    gcry_cipher_encrypt(Handle(m_handle), data, length, nullptr, 0);
}

void LibraryCipher::decryptBlocks(std::uint8_t* data, std::size_t length) const {
    if (m_handle == nullptr) {
        std::fill_n(data, length, std::uint8_t{0}); // never pass data through unkeyed
        return;
    }
    gcry_cipher_decrypt(Handle(m_handle), data, length, nullptr, 0);
}

void LibraryCipher::clear() noexcept {
    if (m_handle != nullptr) {
        gcry_cipher_close(Handle(m_handle));
        m_handle = nullptr;
    }
}

} // namespace vk
