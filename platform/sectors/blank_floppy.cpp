// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/sectors/blank_floppy.h"

#include "platform/atomic_file.h"
#include "platform/le_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace vk {
namespace {

constexpr std::uint32_t kSector = 512;

void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const char* text, std::size_t width) {
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), width, ' ');
    std::memcpy(bytes.data() + at, text, std::min(width, std::strlen(text)));
}

} // namespace

std::vector<std::uint8_t> BlankFloppyImage(std::uint32_t volumeId, const FloppyGeometry& geometry) {
    std::vector<std::uint8_t> image(std::size_t{geometry.sectors} * kSector, 0);
    // Boot sector, laid out as the FAT boot sector / extended BIOS parameter block.
    image[0] = 0xEB; // jmp short 0x3E; nop
    image[1] = 0x3C;
    image[2] = 0x90;
    PutText(image, 3, "VEILKIT", 8);
    PutU16(image, 11, 512);                  // bytes per sector
    image[13] = geometry.sectorsPerCluster;  // sectors per cluster
    PutU16(image, 14, 1);                    // reserved sectors
    image[16] = 2;                           // FAT copies
    PutU16(image, 17, geometry.rootEntries); // root directory entries
    PutU16(image, 19, geometry.sectors);     // total sectors
    image[21] = geometry.media;
    PutU16(image, 22, geometry.sectorsPerFat);   // sectors per FAT
    PutU16(image, 24, geometry.sectorsPerTrack); // sectors per track
    PutU16(image, 26, 2);                        // heads
    PutU32(image, 28, 0);                        // hidden sectors
    PutU32(image, 32, 0);                        // 32-bit total, unused
    image[36] = 0x00;                            // BIOS drive number
    image[38] = 0x29;                            // extended boot signature
    PutU32(image, 39, volumeId);
    PutText(image, 43, "NO NAME", 11);
    PutText(image, 54, "FAT12", 8);
    // A boot program that only halts: the disk is not bootable.
    image[62] = 0xF4; // hlt
    image[63] = 0xEB; // jmp $-1
    image[64] = 0xFE;
    image[510] = 0x55;
    image[511] = 0xAA;
    // Both FAT copies: entries 0 and 1 carry the media byte and the end-of-chain mark.
    for (std::size_t copy = 0; copy < 2; ++copy) {
        const std::size_t fat = (1 + copy * geometry.sectorsPerFat) * kSector;
        image[fat] = geometry.media;
        image[fat + 1] = 0xFF;
        image[fat + 2] = 0xFF;
    }
    return image;
}

int CreateBlankFloppy(const std::filesystem::path& path, std::uint32_t volumeId, const FloppyGeometry& geometry) {
    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            return ec.value();
        }
    }
    AtomicFileWriter writer(path, 0600);
    const std::vector<std::uint8_t> image = BlankFloppyImage(volumeId, geometry);
    if (!writer.ok() || !writer.write(image) || !writer.commit()) {
        return writer.error() != 0 ? writer.error() : EIO;
    }
    return 0;
}

} // namespace vk
