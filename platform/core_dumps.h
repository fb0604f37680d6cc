// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A process that may hold a passphrase, keys or a revealed file asks the system
// never to write its memory to a core file, as password managers do. Programs
// call this first thing in main, before any secret can reach memory.

namespace vk {

// Marks the process non-dumpable (no core file, no ptrace by other users) and sets
// its core-file limit to zero. Returns false when the system refused.
bool KeepSecretsOutOfCoreDumps();

} // namespace vk
