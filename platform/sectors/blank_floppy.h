#pragma once
// A freshly formatted, empty 1.44 MB FAT12 floppy: what a drive maps to until the user
// chooses a device or an image of their own.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vk {

inline constexpr std::uint32_t kBlankFloppySectors = 2880;

// The 1 474 560 bytes of the image: boot sector with the standard 1.44 MB BIOS parameter block
// (512-byte sectors, 1 sector per cluster, 1 reserved sector, 2 FATs of 9 sectors, 224 root
// entries, 18 sectors per track, 2 heads), two FATs holding only the media entries, an empty
// root directory and zeroed data sectors.
std::vector<std::uint8_t> BlankFloppyImage(std::uint32_t volumeId);

// Writes a blank image to `path` (atomically; creates the parent folders). Returns 0 or errno.
int CreateBlankFloppy(const std::filesystem::path& path, std::uint32_t volumeId);

} // namespace vk
