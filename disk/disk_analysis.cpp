#include "disk/disk_analysis.h"

#include "disk/fat12.h"
#include "platform/le_bytes.h"

#include <array>
#include <new>
#include <vector>

namespace vk::disk {
namespace {

// BIOS parameter block offsets of a FAT boot sector.
constexpr std::size_t kBytesPerSector = 11;
constexpr std::size_t kSectorsPerCluster = 13;
constexpr std::size_t kReservedSectors = 14;
constexpr std::size_t kFatCount = 16;
constexpr std::size_t kRootEntries = 17;
constexpr std::size_t kSectorsPerFat = 22;

constexpr std::uint32_t kMaxFat12Clusters = 4086;

} // namespace

Result<DiskAnalysis, DiskError> AnalyseDisk(AbsoluteDisk& disk, char letter) {
    const int drive = letter - 'A';
    const std::uint32_t clusters = disk.GetDriveClusters(drive + 1);

    std::array<std::uint8_t, kSectorBytes> boot{};
    if (disk.ReadSectors(drive, 0, 1, boot) != 0) {
        return Fail(DiskError::BootSectorUnreadable);
    }
    const std::uint32_t bytesPerSector = GetU16(boot, kBytesPerSector);
    if (bytesPerSector != 512) {
        return Fail(DiskError::UnsupportedSectorSize);
    }
    if (clusters > kMaxFat12Clusters) {
        return Fail(DiskError::UnsupportedFatSize);
    }
    const std::uint32_t sectorsPerCluster = boot[kSectorsPerCluster];
    const std::uint32_t reserved = GetU16(boot, kReservedSectors);
    const std::uint32_t fatCount = boot[kFatCount];
    const std::uint32_t rootEntries = GetU16(boot, kRootEntries);
    const std::uint32_t sectorsPerFat = GetU16(boot, kSectorsPerFat);

    // Every field is unsigned and the sums are taken in 64 bits, so no wrap-around can bring an
    // odd boot sector under the limit.
    const std::uint64_t rootSectors = std::uint64_t{rootEntries} * 32 / bytesPerSector;
    const std::uint64_t firstData = std::uint64_t{reserved} + std::uint64_t{fatCount} * sectorsPerFat + rootSectors;
    const std::uint64_t total = firstData + std::uint64_t{sectorsPerCluster} * clusters;
    if (total > kMapSectors) {
        return Fail(DiskError::TooManySectors);
    }
    const std::uint64_t fatBytes = std::uint64_t{sectorsPerFat} * bytesPerSector;
    if (reserved == 0 || fatCount == 0 || sectorsPerCluster == 0 || fatBytes < Fat12BytesNeeded(clusters)) {
        return Fail(DiskError::FatUnreadable);
    }

    std::vector<std::uint8_t> fat;
    try {
        fat.assign(static_cast<std::size_t>(fatBytes), 0);
    } catch (const std::bad_alloc&) {
        return Fail(DiskError::OutOfMemory);
    }
    if (disk.ReadSectors(drive, reserved, sectorsPerFat, fat) != 0) {
        return Fail(DiskError::FatUnreadable);
    }

    DiskAnalysis result;
    result.sectorMap.fill(SECTOR_OFFDISK);
    const std::size_t dataStart = static_cast<std::size_t>(firstData);
    for (std::size_t s = 0; s < dataStart; ++s) {
        result.sectorMap[s] = SECTOR_USED;
    }
    std::int32_t freeSectors = 0;
    for (std::uint32_t n = 2; n < clusters + 2; ++n) {
        const bool isFree = Fat12Entry(fat, n) == 0;
        const std::size_t first = dataStart + std::size_t{n - 2} * sectorsPerCluster;
        for (std::size_t k = 0; k < sectorsPerCluster; ++k) {
            result.sectorMap[first + k] = isFree ? SECTOR_FREE : SECTOR_USED;
        }
        if (isFree) {
            freeSectors += static_cast<std::int32_t>(sectorsPerCluster);
        }
    }
    result.totalSectors = static_cast<std::int16_t>(total);
    result.freeSectors = static_cast<std::int16_t>(freeSectors);
    return result;
}

void ApplyAnalysis(DiskLayout& layout, const DiskAnalysis& analysis) {
    layout.totalSectors = analysis.totalSectors;
    layout.freeSectors = analysis.freeSectors;
    layout.sectorMap = analysis.sectorMap;
}

} // namespace vk::disk
