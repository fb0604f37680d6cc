// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// MD5 (RFC 1321) of one 16-byte message, specialised for the position
// generator's counter: the message is the counter's four little-endian words, so
// the padding block is constant and a digest is one compression. The batch form
// runs several counters side by side in SIMD lanes where the CPU has them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vk {

// The digest of the 16 bytes c[0..3] (little-endian words), as four little-endian words.
std::array<std::uint32_t, 4> Md5OfCounter(const std::array<std::uint32_t, 4>& c) noexcept;

// For j = 0..digests-1: add 1 to each of the four counter words (wrapping, no carry
// between them), then write the digest's four words to out[4j..4j+3].
// `digests` must be a multiple of kMd5CounterLanes.
inline constexpr std::size_t kMd5CounterLanes = 32;
void Md5CounterBatch(std::array<std::uint32_t, 4>& counter, std::uint32_t* out, std::size_t digests) noexcept;

// The vector code built for the oldest CPU of the architecture, which the batch
// runs where no wider unit is found; and the same without SIMD, one digest at a
// time, which both are checked against.
void Md5CounterBatchBaseline(std::array<std::uint32_t, 4>& counter, std::uint32_t* out, std::size_t digests) noexcept;
void Md5CounterBatchPortable(std::array<std::uint32_t, 4>& counter, std::uint32_t* out, std::size_t digests) noexcept;

} // namespace vk
