// The fill: every free sector not yet processed gets 512 bytes of garbage.

#include "disk/disk_error.h"
#include "disk/disk_program.h"

#include <algorithm>
#include <array>

namespace vk {

bool DiskProgram::FillFreeSpace(bool afterHide) {
    std::optional<DiskOperation> operation;
    if (!afterHide && !PrepareDisk(operation)) {
        return false;
    }
    if (!m_window.GetGarbage(m_garbage)) {
        return false;
    }
    const bool completed = FillSectors();
    m_disk.Flush(m_layout.driveNumber());
    SetResting(completed ? "Free space successfully filled" : "Operation aborted");
    return true;
}

bool DiskProgram::FillSectors() {
    LongOperation frame(*this);
    const int total = std::clamp<int>(m_layout.totalSectors, 0, kMapSectors);
    std::int32_t toFill = 0;
    for (int s = 0; s < total; ++s) {
        toFill += m_layout.sectorMap[static_cast<std::size_t>(s)] == SECTOR_FREE ? 1 : 0;
    }
    std::array<std::uint8_t, 512> buffer{};
    WipeOnExit wipe(buffer);
    std::int32_t filled = 0;
    for (int s = 0; s < total; ++s) {
        if (PumpMessages()) {
            m_messages.ShowWarning(MessageNumber(DiskError::Cancelled));
            return false;
        }
        // Nothing to fill means nothing left to do: the loop ends as a completed fill.
        if (toFill > 0) {
            ShowProgress("Filling space: %d%% (press Esc to cancel)", static_cast<int>(filled * 100 / toFill));
        }
        if (m_layout.sectorMap[static_cast<std::size_t>(s)] == SECTOR_FREE) {
            m_garbage.FillSector(buffer);
            if (!WriteDiskSector(s, buffer)) {
                return false;
            }
            ++filled;
        }
    }
    return true;
}

} // namespace vk
