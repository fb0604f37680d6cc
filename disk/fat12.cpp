// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/fat12.h"

#include "platform/le_bytes.h"

namespace vk::disk {

int Fat12Entry(std::span<const std::uint8_t> fat, std::uint32_t n) {
    const std::uint64_t offset = (std::uint64_t{n} * 3) / 2;
    if (offset + 1 >= fat.size()) {
        return -1;
    }
    const unsigned word = GetU16(fat, static_cast<std::size_t>(offset));
    return static_cast<int>((n & 1U) != 0 ? word >> 4 : word & 0x0FFFU);
}

std::uint32_t Fat12BytesNeeded(std::uint32_t clusterCount) {
    const std::uint64_t entries = std::uint64_t{clusterCount} + 2;
    return static_cast<std::uint32_t>((entries * 3 + 1) / 2);
}

} // namespace vk::disk
