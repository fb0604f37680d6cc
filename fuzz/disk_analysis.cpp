// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A disk whose first sectors are the fuzzer's bytes: the boot sector and FAT analysis either
// gives a sector map or an error, never reading past the FAT or writing past the map.
// Sectors beyond the input read as failures, like sectors beyond a truncated image.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "disk/disk_analysis.h"

namespace {

class BytesDisk final : public vk::AbsoluteDisk {
public:
    explicit BytesDisk(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    int ReadSectors(int, std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> buffer) override {
        const std::uint64_t begin = std::uint64_t{first} * 512;
        const std::uint64_t length = std::uint64_t{count} * 512;
        if (length > buffer.size() || begin + length > m_bytes.size()) {
            return 5; // EIO
        }
        std::memcpy(buffer.data(), m_bytes.data() + begin, length);
        return 0;
    }
    int WriteSectors(int, std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) override { return 30; }
    std::uint16_t GetDriveClusters(int) override {
        if (m_bytes.size() < 512) {
            return 0;
        }
        return vk::DriveClustersFromBootSector(m_bytes.first<vk::kSectorBytes>());
    }
    int BeginOperation(int) override { return 0; }
    int EndOperation(int, bool) override { return 0; }
    int Flush(int) override { return 0; }

private:
    std::span<const std::uint8_t> m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BytesDisk disk(std::span<const std::uint8_t>(data, size));
    auto analysis = vk::disk::AnalyseDisk(disk, 'A');
    (void)analysis;
    return 0;
}
