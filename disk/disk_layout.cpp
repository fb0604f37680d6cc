// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/disk_layout.h"

#include <algorithm>

namespace vk::disk {

int FindFreeSector(const DiskLayout& layout, std::int32_t index) {
    if (index < 0) {
        return -1;
    }
    if (!layout.freeRuns.empty()) {
        const auto rank = static_cast<std::uint32_t>(index);
        // Finds the first run that starts beyond the rank; the run before it is the only one that
        // can hold it. With runs of 10 sectors from 33 (rank 0) and 5 from 100 (rank 10), rank 12
        // gives sector 102, and rank 15 gives -1 because 15 - 10 is not below 5.
        const auto after = std::upper_bound(layout.freeRuns.begin(), layout.freeRuns.end(), rank,
                                            [](std::uint32_t r, const FreeRun& run) { return r < run.rank; });
        if (after == layout.freeRuns.begin()) {
            return -1;
        }
        const FreeRun& run = *(after - 1);
        return rank - run.rank < run.count ? static_cast<int>(run.first + (rank - run.rank)) : -1;
    }
    const auto end =
        static_cast<int>(std::clamp<std::int64_t>(layout.totalSectors, 0, std::int64_t(layout.sectorMap.size())));
    std::int32_t seen = 0;
    for (int s = 0; s < end; ++s) {
        // The flag is masked out so that processed free sectors keep their rank.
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
