// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* TRELL: a 128-bit block cipher of key-driven byte substitutions and a fixed
 * bit transposition. The library holds one key at a time, shared by every
 * caller. */
#ifndef VEILKIT_TRELL_H
#define VEILKIT_TRELL_H

#include <stdint.h>

#if defined(TRELL_BUILDING_LIBRARY)
#define TRELL_API __attribute__((visibility("default")))
#else
#define TRELL_API
#endif

/* Most rounds a key may have: one table block is rounds x 4096 bytes. */
#define TRELL_MAX_ROUNDS 15

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the tables of a new key, wiping those of the previous one; with
 * withInverse != 0 also the decryption tables. The key is read only during
 * this call. Returns 1 when the key is set, 0 when it is refused
 * (rounds outside 1..TRELL_MAX_ROUNDS, no key bytes: the current key stays)
 * or memory ran out (then no key is set). */
TRELL_API int SET_TRELL_KEY(const uint8_t* key, uint16_t keyLength, uint16_t rounds, int16_t withInverse);

/* One 16-byte block; input and output may be the same buffer. With no key
 * (or, to decrypt, no decryption tables) the output is all zeros. */
TRELL_API void TRELL_ENCRYPT_BLOCK(const uint8_t* input, uint8_t* output);
TRELL_API void TRELL_DECRYPT_BLOCK(const uint8_t* input, uint8_t* output);

/* Zeroes and frees the tables of the current key. */
TRELL_API void TRELL_DONE(void);

#ifdef __cplusplus
}
#endif

#endif
