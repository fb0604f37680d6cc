// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Entries of a 12-bit file allocation table: entry n starts at byte (3 × n) / 2; for odd n it
// is the little-endian word there shifted right by 4, for even n the word's low 12 bits.

#include <cstdint>
#include <span>

namespace vk::disk {

// Entry n of the FAT in `fat`, or -1 when the entry lies beyond the bytes given.
int Fat12Entry(std::span<const std::uint8_t> fat, std::uint32_t n);

// Bytes a FAT needs to hold the entries of clusters 0 … clusterCount + 1.
std::uint32_t Fat12BytesNeeded(std::uint32_t clusterCount);

} // namespace vk::disk
