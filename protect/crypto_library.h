// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// libgcrypt wants one initialisation per process before any other call;
// every wrapper in protect/ calls this first, so callers never need to.

namespace vk {

void EnsureCryptoLibrary();

} // namespace vk
