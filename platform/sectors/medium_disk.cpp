#include "platform/sectors/medium_disk.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

namespace vk {

int MediumDisk::Open(const std::filesystem::path& path, SectorFile::Access access) {
    return m_file.open(path, access);
}

int MediumDisk::ReadAll(std::vector<std::uint8_t>& bytes) const {
    const std::uint64_t sectors = m_file.sectorCount();
    if (sectors > UINT32_MAX) {
        return EFBIG;
    }
    try {
        bytes.assign(static_cast<std::size_t>(sectors * kSectorBytes), 0);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return m_file.read(0, static_cast<std::uint32_t>(sectors), bytes);
}

int MediumDisk::ReadSectors(int drive, std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> buffer) {
    return drive == 0 ? m_file.read(first, count, buffer) : ENODEV;
}

int MediumDisk::WriteSectors(int drive, std::uint32_t first, std::uint32_t count,
                             std::span<const std::uint8_t> buffer) {
    return drive == 0 ? m_file.write(first, count, buffer) : ENODEV;
}

std::uint16_t MediumDisk::GetDriveClusters(int drive) {
    std::array<std::uint8_t, kSectorBytes> boot{};
    if (drive != 1 || m_file.read(0, 1, boot) != 0) {
        return 0;
    }
    return DriveClustersFromBootSector(boot);
}

int MediumDisk::Flush(int drive) {
    if (drive != 0) {
        return ENODEV;
    }
    return m_file.writable() ? m_file.flush() : 0;
}

} // namespace vk
