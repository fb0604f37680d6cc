// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// w mod n by multiplication (Lemire's fastmod), exact for every 32-bit w and n:
// the position generator reduces hundreds of millions of words, and a division
// costs several times a multiplication.

#include <cstdint>

namespace vk {

inline std::uint64_t FastModReciprocal(std::uint32_t n) noexcept {
    return UINT64_MAX / n + 1;
}

inline std::uint32_t FastMod(std::uint32_t w, std::uint64_t reciprocal, std::uint32_t n) noexcept {
    const std::uint64_t low = reciprocal * w;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(low) * n) >> 64);
}

} // namespace vk
