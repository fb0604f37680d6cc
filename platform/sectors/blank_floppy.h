// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A freshly formatted, empty FAT12 floppy (1.44 MB unless another size is asked for): what a
// drive maps to until the user chooses a device or an image of their own, and "New image...".

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vk {

inline constexpr std::uint32_t kBlankFloppySectors = 2880;

// The standard formats of 3.5" and 5.25" floppies.
struct FloppyGeometry {
    const char* name;      // "1.44 MB"
    std::uint16_t sectors; // total
    std::uint8_t sectorsPerCluster;
    std::uint16_t rootEntries;
    std::uint16_t sectorsPerFat;
    std::uint16_t sectorsPerTrack;
    std::uint8_t media;
};
inline constexpr FloppyGeometry kFloppyGeometries[] = {
    {"360 KB", 720, 2, 112, 2, 9, 0xFD},    {"720 KB", 1440, 2, 112, 3, 9, 0xF9},
    {"1.2 MB", 2400, 1, 224, 7, 15, 0xF9},  {"1.44 MB", 2880, 1, 224, 9, 18, 0xF0},
    {"2.88 MB", 5760, 2, 240, 9, 36, 0xF0},
};
inline constexpr const FloppyGeometry& kHighDensity = kFloppyGeometries[3];

// The 1 474 560 bytes of the image: boot sector with the standard 1.44 MB BIOS parameter block
// (512-byte sectors, 1 sector per cluster, 1 reserved sector, 2 FATs of 9 sectors, 224 root
// entries, 18 sectors per track, 2 heads), two FATs holding only the media entries, an empty
// root directory and zeroed data sectors.
std::vector<std::uint8_t> BlankFloppyImage(std::uint32_t volumeId, const FloppyGeometry& geometry = kHighDensity);

// Writes a blank image to `path` (atomically; creates the parent folders). Returns 0 or errno.
int CreateBlankFloppy(const std::filesystem::path& path, std::uint32_t volumeId,
                      const FloppyGeometry& geometry = kHighDensity);

} // namespace vk
