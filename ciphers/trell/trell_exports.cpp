// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The C interface of libtrell.so over one cipher object. Its destructor
// also wipes the tables when the library is unloaded, in case a caller
// never reached TRELL_DONE.

#include "ciphers/trell/trell.h"
#include "ciphers/trell/trell_cipher.h"

namespace {
vk::trell::Cipher g_cipher;
} // namespace

static_assert(TRELL_MAX_ROUNDS == vk::trell::kMaxRounds);

extern "C" {

int SET_TRELL_KEY(const uint8_t* key, uint16_t keyLength, uint16_t rounds, int16_t withInverse) {
    if (key == nullptr) {
        return 0;
    }
    const auto result = g_cipher.setKey({key, keyLength}, rounds, withInverse != 0);
    return result == vk::trell::KeyResult::Set ? 1 : 0;
}

void TRELL_ENCRYPT_BLOCK(const uint8_t* input, uint8_t* output) {
    g_cipher.encryptBlock(input, output);
}

void TRELL_DECRYPT_BLOCK(const uint8_t* input, uint8_t* output) {
    g_cipher.decryptBlock(input, output);
}

void TRELL_DONE(void) {
    g_cipher.done();
}

} // extern "C"
