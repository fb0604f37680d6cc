// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/digest.h"

#include "platform/le_bytes.h"
#include "platform/secure_memory.h"
#include "protect/crypto_library.h"

#include <gcrypt.h>

namespace vk {

void Md5Digest(const void* data, std::size_t length, std::uint8_t* out) {
    EnsureCryptoLibrary();
    // The library reads the whole input before writing; a private copy of the
    // result keeps that true whatever it does inside.
    std::uint8_t result[16];
    gcry_md_hash_buffer(GCRY_MD_MD5, result, data, length);
    for (std::size_t i = 0; i < sizeof result; ++i) {
        out[i] = result[i];
    }
    SecureWipe(result, sizeof result);
}

Md5Value Md5OfWord(std::uint32_t value) {
    std::uint8_t bytes[4];
    PutU32(bytes, 0, value);
    Md5Value out{};
    Md5Digest(bytes, sizeof bytes, out.data());
    return out;
}

} // namespace vk
