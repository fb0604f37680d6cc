#pragma once
// The disk in the chosen drive as the program sees it: one state byte per logical sector of
// a disk of at most 2880 sectors (1.44 MB), and the counts the hiding capacity follows from.

#include <array>
#include <cstdint>

namespace vk::disk {

inline constexpr int kMapSectors = 2880;
inline constexpr std::uint32_t kDiskSectorBytes = 512;

enum SectorState : std::uint8_t {
    SECTOR_USED = 0,      // reserved sectors, FATs, root directory, or a cluster in use, bad or reserved
    SECTOR_FREE = 1,      // a sector of a cluster whose FAT entry is 0
    SECTOR_OFFDISK = 2,   // at or beyond the disk's end
    SECTOR_PROCESSED = 4, // flag: written or read since the last analysis (only on free sectors)
};

using SectorMap = std::array<std::uint8_t, kMapSectors>;

// The map of a disk that has not been analysed: all free.
inline SectorMap FreshSectorMap() {
    SectorMap map{};
    map.fill(SECTOR_FREE);
    return map;
}

struct DiskLayout {
    char driveLetter = 'A';
    std::int16_t totalSectors = 0;
    std::int16_t freeSectors = 0;
    SectorMap sectorMap = FreshSectorMap();

    int driveNumber() const noexcept { return driveLetter - 'A'; }
};

// The logical sector number of the free sector of zero-based rank `index` (processed free
// sectors still count), or -1 when the disk has not that many.
int FindFreeSector(const DiskLayout& layout, std::int32_t index);

} // namespace vk::disk
