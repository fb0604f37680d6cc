#pragma once
// Reading a floppy's boot sector and first FAT into a sector map.

#include "disk/disk_error.h"
#include "disk/disk_layout.h"
#include "platform/result.h"
#include "platform/sectors/absolute_disk.h"

namespace vk::disk {

struct DiskAnalysis {
    std::int16_t totalSectors = 0;
    std::int16_t freeSectors = 0;
    SectorMap sectorMap{};
};

// Analyses the disk in drive `letter` ('A' or 'B'). The checks run in this order: boot sector
// readable, 512-byte sectors, at most 4086 clusters (a 12-bit FAT), at most 2880 sectors, then
// the FAT is read. A boot sector whose FAT cannot hold an entry for every cluster, or with no
// FAT, no reserved boot sector or empty clusters, is refused as an unreadable FAT, so no entry is
// ever read beyond the FAT and no map byte beyond sector 2879 is written.
Result<DiskAnalysis, DiskError> AnalyseDisk(AbsoluteDisk& disk, char letter);

// Replaces the layout's counts and map; the drive letter stays.
void ApplyAnalysis(DiskLayout& layout, const DiskAnalysis& analysis);

} // namespace vk::disk
