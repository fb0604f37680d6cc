// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading a FAT volume's boot sector and first FAT into a sector map.

#include "disk/disk_error.h"
#include "disk/disk_layout.h"
#include "platform/result.h"
#include "platform/sectors/absolute_disk.h"

#include <vector>

namespace vk::disk {

struct DiskAnalysis {
    std::int64_t totalSectors = 0;
    std::int64_t freeSectors = 0;
    SectorMap sectorMap;
    std::vector<FreeRun> freeRuns;
    FatKind kind = FatKind::Fat12;
    std::uint32_t sectorsPerCluster = 1;
};

// The most sectors a volume may have: the map keeps a byte for each (128 GB of 512-byte sectors).
inline constexpr std::int64_t kMaxSectors = std::int64_t{1} << 28;

// Analyses the disk in drive `letter` ('A' or 'B'): a FAT12, FAT16 or FAT32 volume with 512-byte
// sectors. The checks run in this order: boot sector readable, not exFAT, 512-byte sectors; then
// the kind of FAT follows from the cluster count (at most 4086 clusters: 12-bit entries, fewer
// than 65525: 16-bit, else 32-bit). A FAT12 volume's cluster count is the drive's (as DOS gives
// it); larger ones count from the boot sector, which DOS's 16-bit count cannot hold. Then at most
// kMaxSectors sectors, then the first FAT is read. A boot sector whose FAT cannot hold an entry
// for every cluster, or with no FAT, no reserved boot sector or empty clusters, is refused as an
// unreadable FAT, so no entry is ever read beyond the FAT and no map byte beyond the volume's
// end is written. A FAT16 or FAT32 volume's last FAT sector and last sector are read first, so
// a boot sector cannot make it allocate more than the medium holds. Only the boot sector, the
// FAT and that last sector are read, never the data area.
Result<DiskAnalysis, DiskError> AnalyseDisk(AbsoluteDisk& disk, char letter);

// Replaces the layout's counts, map and runs; the drive letter stays.
void ApplyAnalysis(DiskLayout& layout, const DiskAnalysis& analysis);

} // namespace vk::disk
