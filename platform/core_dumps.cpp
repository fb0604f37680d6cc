// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace vk {

bool KeepSecretsOutOfCoreDumps() {
    // The limit alone would not cover a core_pattern that pipes the dump to a
    // program, and non-dumpable alone would not cover fs.suid_dumpable=2.
    const rlimit none{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && limited;
}

} // namespace vk
