// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The FAT partitions of a whole disk or disk image, for a user to choose among.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vk {

struct FatPartition {
    unsigned number = 0;   // as fdisk counts
    unsigned fatBits = 12; // 12, 16 or 32
    std::uint64_t bytes = 0;
};

// Empty when the medium cannot be read or holds no partition table; only the partitions whose
// boot sector reads as FAT are listed.
std::vector<FatPartition> FatPartitionsOf(const std::filesystem::path& medium);

} // namespace vk
