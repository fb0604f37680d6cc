#include "disk/disk_program.h"

#include "disk/disk_analysis.h"
#include "disk/disk_error.h"
#include "disk/disk_program_strings.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace vk {
namespace {

std::string Printf(const char* format, long a, long b = 0) {
    std::array<char, 128> text{};
    std::snprintf(text.data(), text.size(), format, a, b);
    return text.data();
}

} // namespace

DiskProgram::LongOperation::LongOperation(DiskProgram& program) : m_program(program) {
    m_program.m_ui.SetWaitCursor(true);
    m_program.m_cancelRequested = false;
    m_program.m_lastPercentage = -1;
    m_program.m_busy = true;
    m_program.m_window.SetCommandsEnabled(false);
}

DiskProgram::LongOperation::~LongOperation() {
    m_program.m_window.SetCommandsEnabled(true);
    m_program.m_busy = false;
    m_program.m_ui.SetWaitCursor(false);
}

DiskProgram::DiskProgram(UserInterface& ui, DiskWindow& window, AbsoluteDisk& disk, CipherSettings& settings)
    : m_ui(ui), m_window(window), m_disk(disk), m_settings(settings), m_messages(ui, DiskProgramStrings()) {
    m_window.SetRestingText(m_restingText);
}

void DiskProgram::SetResting(std::string text) {
    m_restingText = std::move(text);
    m_window.SetRestingText(m_restingText);
    m_ui.ShowRestingStatus();
}

bool DiskProgram::PumpMessages() {
    if (m_ui.EscapePressed() || m_window.CloseRequested()) {
        m_cancelRequested = true;
    }
    return m_cancelRequested;
}

void DiskProgram::ShowProgress(const char* format, int percentage) {
    if (percentage != m_lastPercentage) {
        m_lastPercentage = percentage;
        m_ui.ShowStatus(Printf(format, percentage));
    }
}

bool DiskProgram::SelectDrive() { return m_window.SelectDrive(m_layout.driveLetter); }

bool DiskProgram::AnalyseDisk() {
    auto analysis = vk::AnalyseDisk(m_disk, m_layout.driveLetter);
    if (!analysis) {
        return m_messages.ShowWarning(MessageNumber(analysis.error())) != 0;
    }
    ApplyAnalysis(m_layout, *analysis);
    return true;
}

void DiskProgram::ShowDiskSummary() {
    m_window.RepaintMap();
    const long kilobytes = static_cast<long>(m_layout.totalSectors) * 512 / 1024;
    const long capacity = static_cast<long>(m_layout.freeSectors) * 512;
    SetResting(Printf("%ldK disk. Max hidden file size is %ld bytes", kilobytes, capacity));
}

bool DiskProgram::PrepareDisk(std::optional<DiskOperation>& operation) {
    if (!SelectDrive()) {
        return false;
    }
    // A medium that cannot be held (missing, or locked by another program) fails at the
    // boot sector read that follows.
    operation.emplace(m_disk, m_layout.driveNumber());
    if (!AnalyseDisk()) {
        return false;
    }
    ShowDiskSummary();
    return true;
}

void DiskProgram::AnalyseCommand() {
    if (!SelectDrive()) {
        return;
    }
    m_ui.ShowStatus("Reading disk information...");
    {
        WaitCursor wait(m_ui);
        DiskOperation operation(m_disk, m_layout.driveNumber());
        if (AnalyseDisk()) {
            ShowDiskSummary();
        }
    }
    m_ui.ShowRestingStatus();
}

bool DiskProgram::WriteDiskSector(int sector, std::span<const std::uint8_t, 512> data) {
    if (sector < 0 || sector >= kMapSectors ||
        m_disk.WriteSectors(m_layout.driveNumber(), static_cast<std::uint32_t>(sector), 1, data) != 0) {
        return m_messages.ShowWarning(MessageNumber(DiskError::WriteFailed)) != 0;
    }
    m_layout.sectorMap[static_cast<std::size_t>(sector)] |= SECTOR_PROCESSED;
    m_window.RepaintCell(sector);
    return true;
}

bool DiskProgram::WriteFreeSector(std::int32_t index, std::span<const std::uint8_t, 512> data) {
    const int sector = FindFreeSector(m_layout, index);
    if (sector < 0) {
        return m_messages.ShowWarning(MessageNumber(DiskError::NoFreeSector)) != 0;
    }
    return WriteDiskSector(sector, data);
}

bool DiskProgram::ReadFreeSector(std::int32_t index, std::span<std::uint8_t, 512> data) {
    const int sector = FindFreeSector(m_layout, index);
    if (sector < 0) {
        return m_messages.ShowWarning(MessageNumber(DiskError::NoFreeSector)) != 0;
    }
    if (m_disk.ReadSectors(m_layout.driveNumber(), static_cast<std::uint32_t>(sector), 1, data) != 0) {
        return m_messages.ShowWarning(MessageNumber(DiskError::ReadFailed)) != 0;
    }
    m_layout.sectorMap[static_cast<std::size_t>(sector)] |= SECTOR_PROCESSED;
    m_window.RepaintCell(sector);
    return true;
}

} // namespace vk
