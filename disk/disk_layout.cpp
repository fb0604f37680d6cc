#include "disk/disk_layout.h"

#include <algorithm>

namespace vk::disk {

int FindFreeSector(const DiskLayout& layout, std::int32_t index) {
    if (index < 0) {
        return -1;
    }
    const int end = std::clamp<int>(layout.totalSectors, 0, kMapSectors);
    std::int32_t seen = 0;
    for (int s = 0; s < end; ++s) {
        if ((layout.sectorMap[static_cast<std::size_t>(s)] & ~SECTOR_PROCESSED) == SECTOR_FREE) {
            if (seen == index) {
                return s;
            }
            ++seen;
        }
    }
    return -1;
}

} // namespace vk::disk
