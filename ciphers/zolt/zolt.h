// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* ZOLT: a 128-bit block cipher keyed by a passphrase, with a byte-wise CFB
 * mode. The library holds one key at a time, shared by every caller. */
#ifndef VEILKIT_ZOLT_H
#define VEILKIT_ZOLT_H

#include <stdint.h>

#if defined(ZOLT_BUILDING_LIBRARY)
#define ZOLT_API __attribute__((visibility("default")))
#else
#define ZOLT_API
#endif

/* Start value of the 15-bit generator that seeds the first shuffle of the
 * S-boxes. Every S-box, and so all data hidden under ZOLT, depends on it:
 * it must never change. */
#define ZOLT_GENERATOR_START 0x5A3Cu

#ifdef __cplusplus
extern "C" {
#endif

/* Encrypts or decrypts one 16-byte block. The whole input is read before the
 * output is written, so input and output may be the same buffer. Before the
 * first ZOLT_INITSBOXES the output is all zeros. */
ZOLT_API void ZOLT_ENCRYPT(const uint8_t* input, uint8_t* output);
ZOLT_API void ZOLT_DECRYPT(const uint8_t* input, uint8_t* output);

/* CFB over count bytes in place; consecutive calls continue one stream that
 * ZOLT_INITSBOXES starts. */
ZOLT_API void ZOLT_ENCRYPTCFB(uint8_t* data, uint16_t count);
ZOLT_API void ZOLT_DECRYPTCFB(uint8_t* data, uint16_t count);

/* Builds the S-boxes from a NUL-terminated passphrase (a null pointer counts
 * as the empty passphrase). */
ZOLT_API void ZOLT_INITSBOXES(const char* passphrase);

#ifdef __cplusplus
}
#endif

#endif
