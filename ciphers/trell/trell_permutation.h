// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One substitution table of TRELL key setup: the values 255 down to 0 are
// placed one by one, each into the free slot that the generator draws.

#include <cstdint>
#include <span>

namespace vk::trell {

class Generator;

// Fills table with a permutation of 0..255 drawn from generator.
void BuildPermutation(Generator& generator, std::span<std::uint8_t, 256> table) noexcept;

} // namespace vk::trell
