// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Encryption of a whole payload in place, block by block, in the chaining mode of
// the key material. Every call starts again from the initial vector, so the first
// 16 bytes of a payload decrypt alike on their own and as part of the whole.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vk {

class KeyMaterial;

// Both do nothing while encryption is off. A trailing part shorter than one block
// (callers never pass one) is left as it is: no byte outside the span is touched.
void EncryptBuffer(const KeyMaterial& keys, std::span<std::uint8_t> buffer);
void DecryptBuffer(const KeyMaterial& keys, std::span<std::uint8_t> buffer);

// target[i] ^= source[i] for i < count.
void XorBlock(std::uint8_t* target, const std::uint8_t* source, std::size_t count) noexcept;

} // namespace vk
