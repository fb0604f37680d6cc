// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/crypto_library.h"

#include <gcrypt.h>

#include <mutex>

namespace vk {

void EnsureCryptoLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            return; // the host program set the library up itself
        }
        gcry_check_version(nullptr);
        // Key schedules live in the library's locked pool; without the privilege
        // to lock memory it still works, so the warning only adds noise.
        gcry_control(GCRYCTL_SUSPEND_SECMEM_WARN);
        gcry_control(GCRYCTL_INIT_SECMEM, 65536, 0);
        gcry_control(GCRYCTL_RESUME_SECMEM_WARN);
        gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

} // namespace vk
