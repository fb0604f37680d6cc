// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The C interface of libzolt.so over one cipher object. Its storage is
// static, so loading cannot fail for lack of memory; its destructor zeroes
// the S-boxes, the key stream buffer and the CFB state when the library is
// unloaded.

#include "ciphers/zolt/zolt.h"
#include "ciphers/zolt/zolt_cipher.h"

#include <cstring>

namespace {
vk::zolt::Cipher g_cipher;
} // namespace

extern "C" {

void ZOLT_ENCRYPT(const uint8_t* input, uint8_t* output) {
    g_cipher.encryptBlock(input, output);
}

void ZOLT_DECRYPT(const uint8_t* input, uint8_t* output) {
    g_cipher.decryptBlock(input, output);
}

void ZOLT_ENCRYPTCFB(uint8_t* data, uint16_t count) {
    if (count != 0) {
        g_cipher.encryptCfb({data, count});
    }
}

void ZOLT_DECRYPTCFB(uint8_t* data, uint16_t count) {
    if (count != 0) {
        g_cipher.decryptCfb({data, count});
    }
}

void ZOLT_INITSBOXES(const char* passphrase) {
    const std::size_t length = passphrase != nullptr ? std::strlen(passphrase) : 0;
    g_cipher.initSBoxes({reinterpret_cast<const std::uint8_t*>(passphrase), length});
}

} // extern "C"
