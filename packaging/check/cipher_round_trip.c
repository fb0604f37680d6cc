// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

/* Built against libveilkit-ciphers-dev and run where only libzolt1 and libtrell1 are installed:
 * one block through each cipher and back, which must give the block again. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <veilkit/trell.h>
#include <veilkit/zolt.h>

static int same(const char* name, const uint8_t* a, const uint8_t* b, const uint8_t* middle) {
    if (memcmp(a, middle, 16) == 0) {
        printf("%s: block left unchanged\n", name);
        return 0;
    }
    if (memcmp(a, b, 16) != 0) {
        printf("%s: decrypted block differs\n", name);
        return 0;
    }
    printf("%s: block round trip identical\n", name);
    return 1;
}

int main(void) {
    const uint8_t plain[16] = "sixteen bytes!!";
    uint8_t middle[16];
    uint8_t back[16];
    int ok = 1;

    ZOLT_INITSBOXES("correct horse battery");
    ZOLT_ENCRYPT(plain, middle);
    ZOLT_DECRYPT(middle, back);
    ok &= same("ZOLT", plain, back, middle);

    const uint8_t key[16] = "a TRELL key 16b";
    if (!SET_TRELL_KEY(key, sizeof key, 8, 1)) {
        printf("TRELL: key refused\n");
        return 1;
    }
    TRELL_ENCRYPT_BLOCK(plain, middle);
    TRELL_DECRYPT_BLOCK(middle, back);
    TRELL_DONE();
    ok &= same("TRELL", plain, back, middle);
    return ok ? 0 : 1;
}
