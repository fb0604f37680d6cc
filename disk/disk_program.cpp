#include "disk/disk_program.h"

#include "disk/disk_analysis.h"
#include "disk/disk_error.h"
#include "disk/disk_program_strings.h"
#include "protect/block_chaining.h"
#include "protect/key_material.h"
#include "protect/payload.h"
#include "protect/position_generator.h"
#include "shell/ask_encryption.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <system_error>

namespace vk {
namespace {

constexpr int kQuestionFill = 40;

std::string Printf(const char* format, long a, long b = 0) {
    std::array<char, 128> text{};
    std::snprintf(text.data(), text.size(), format, a, b);
    return text.data();
}

void PutLe32(std::uint8_t* at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        at[k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}

// Reads exactly `bytes.size()` bytes from the start of the stream.
bool ReadExactly(std::ifstream& in, std::span<std::uint8_t> bytes) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::size_t>(in.gcount()) == bytes.size();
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

// ---- Analysis ------------------------------------------------------------------------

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

// ---- Sector operations ---------------------------------------------------------------------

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

// ---- Fill ---------------------------------------------------------------------------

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

// ---- Hide ---------------------------------------------------------------------------

void DiskProgram::HideCommand() {
    std::optional<ChosenFile> chosen = m_messages.ChooseFile(1, false);
    if (!chosen) {
        return;
    }
    std::ifstream probe(chosen->path, std::ios::binary);
    std::error_code ec;
    if (!probe || !std::filesystem::is_regular_file(chosen->path, ec)) {
        m_messages.ShowWarning(MessageNumber(DiskError::CannotOpenFile));
        return;
    }
    probe.close();
    HideOnDisk(chosen->path);
}

bool DiskProgram::HideOnDisk(const std::filesystem::path& file) {
    std::optional<DiskOperation> operation;
    if (!PrepareDisk(operation)) {
        return false;
    }
    KeyMaterial keys;
    if (!AskEncryption(m_ui, m_messages.strings(), m_settings, keys, true)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!in || ec) {
        return m_messages.ShowWarning(MessageNumber(DiskError::CannotOpenFile)) != 0;
    }
    const std::int64_t length = static_cast<std::int64_t>(size);
    const bool completed = HidePayload(keys, length, [&](std::span<std::uint8_t> into) { return ReadExactly(in, into); });
    if (completed && m_messages.AskQuestion(MB_YESNO_QUESTION, kQuestionFill) == IDYES) {
        FillFreeSpace(true);
    }
    return true;
}

bool DiskProgram::HideBytes(KeyMaterial& keys, std::span<const std::uint8_t> file) {
    return HidePayload(keys, static_cast<std::int64_t>(file.size()), [&](std::span<std::uint8_t> into) {
        std::memcpy(into.data(), file.data(), file.size());
        return true;
    });
}

bool DiskProgram::HidePayload(KeyMaterial& keys, std::int64_t length,
                              const std::function<bool(std::span<std::uint8_t>)>& readFile) {
    const std::int64_t padded = PaddedLength(keys, length, PaddingRule::Sectors);
    if (std::int64_t{m_layout.freeSectors} * 512 < padded) {
        return m_messages.ShowWarning(MessageNumber(DiskError::FileTooBig)) != 0;
    }

    WaitCursor wait(m_ui);
    SecureBytes payload;
    try {
        payload.assign(static_cast<std::size_t>(padded), 0);
    } catch (const std::bad_alloc&) {
        m_messages.ShowOutOfMemory();
        return false;
    }
    PutLe32(payload.data(), MakeStamp());
    m_ui.ShowStatus("Reading file...");
    PutLe32(payload.data() + 4, static_cast<std::uint32_t>(length));
    if (!readFile(std::span<std::uint8_t>(payload).subspan(8, static_cast<std::size_t>(length)))) {
        return m_messages.ShowWarning(MessageNumber(DiskError::FileReadFailed)) != 0;
    }

    m_ui.ShowStatus("Encrypting data...");
    if (keys.encryptionActive()) {
        if (!keys.SetupCipher(false)) {
            m_messages.ShowOutOfMemory();
            return false;
        }
        EncryptBuffer(keys, payload);
        keys.ClearKeys();
    }

    m_ui.ShowStatus("Initialising permutation table...");
    PositionGenerator positions;
    if (!positions.Open(static_cast<std::uint32_t>(m_layout.freeSectors), keys)) {
        m_messages.ShowOutOfMemory();
        return false;
    }
    const bool completed = WritePayload(payload, positions);
    positions.Close();
    m_disk.Flush(m_layout.driveNumber());
    SetResting(completed ? "File successfully hidden" : "Operation aborted");
    return completed;
}

bool DiskProgram::WritePayload(std::span<const std::uint8_t> payload, PositionGenerator& positions) {
    LongOperation frame(*this);
    std::array<std::uint8_t, 512> buffer{};
    WipeOnExit wipe(buffer);
    const std::uint32_t padded = static_cast<std::uint32_t>(payload.size());
    for (std::uint32_t offset = 0; offset < padded; offset += 512) {
        if (PumpMessages()) {
            m_messages.ShowWarning(MessageNumber(DiskError::Cancelled));
            return false;
        }
        ShowProgress("Hiding file: %d%% (press Esc to cancel)", static_cast<int>(offset * 100ULL / padded));
        std::memcpy(buffer.data(), payload.data() + offset, buffer.size());
        const std::uint32_t rank = positions.Next();
        if (!WriteFreeSector(static_cast<std::int32_t>(rank), buffer)) {
            return false;
        }
    }
    return true;
}

// ---- Reveal -------------------------------------------------------------------------

bool DiskProgram::RevealCommand() {
    std::optional<DiskOperation> operation;
    if (!PrepareDisk(operation)) {
        return false;
    }
    KeyMaterial keys;
    if (!AskEncryption(m_ui, m_messages.strings(), m_settings, keys, false)) {
        return false;
    }
    if (!FindHiddenFile(keys)) {
        return false;
    }
    RevealAction action(m_messages, m_hiddenLength,
                        [this, &keys](std::int32_t length) { return ExtractPayload(keys, length); });
    m_ui.RunRevealDialog(action);
    keys.ClearKeys();
    return true;
}

bool DiskProgram::FindHiddenFile(KeyMaterial& keys) {
    if (keys.encryptionActive() && !keys.SetupCipher(true)) {
        m_messages.ShowOutOfMemory();
        return false;
    }
    const std::int64_t capacity = std::int64_t{m_layout.freeSectors} * 512;
    // The position generator is never opened over no sectors.
    m_hiddenLength = m_layout.freeSectors > 0 ? ReadHiddenLength(keys) : 0;
    if (m_hiddenLength < 1 || m_hiddenLength > capacity ||
        PaddedLength(keys, m_hiddenLength, PaddingRule::Sectors) > capacity) {
        keys.ClearKeys();
        return m_messages.ShowWarning(MessageNumber(DiskError::NothingHidden)) != 0;
    }
    return true;
}

std::optional<SecureBytes> DiskProgram::RevealBytes(KeyMaterial& keys) {
    if (!FindHiddenFile(keys)) {
        return std::nullopt;
    }
    Result<SecureBytes, ExtractFailure> payload = ExtractPayload(keys, m_hiddenLength);
    keys.ClearKeys();
    if (!payload) {
        if (payload.error() == ExtractFailure::Cancelled) {
            m_messages.ShowWarning(MessageNumber(DiskError::Cancelled));
        }
        return std::nullopt;
    }
    const auto hidden = std::span<const std::uint8_t>(*payload).subspan(8, static_cast<std::size_t>(m_hiddenLength));
    return SecureBytes(hidden.begin(), hidden.end());
}

std::int32_t DiskProgram::ReadHiddenLength(const KeyMaterial& keys) {
    PositionGenerator positions;
    if (!positions.Open(static_cast<std::uint32_t>(m_layout.freeSectors), keys)) {
        m_messages.ShowOutOfMemory();
        return -1;
    }
    std::array<std::uint8_t, 512> buffer{};
    WipeOnExit wipe(buffer);
    if (!ReadFreeSector(static_cast<std::int32_t>(positions.Next()), buffer)) {
        return -1;
    }
    DecryptBuffer(keys, std::span<std::uint8_t>(buffer.data(), 16));
    return PayloadLength(std::span<const std::uint8_t, 16>(buffer.data(), 16));
}

Result<SecureBytes, ExtractFailure> DiskProgram::ExtractPayload(const KeyMaterial& keys, std::int32_t length) {
    const std::int64_t padded = PaddedLength(keys, length, PaddingRule::Sectors);
    SecureBytes payload;
    try {
        payload.assign(static_cast<std::size_t>(padded), 0);
    } catch (const std::bad_alloc&) {
        m_messages.ShowOutOfMemory();
        return Fail(ExtractFailure::OutOfMemory);
    }
    PositionGenerator positions;
    if (!positions.Open(static_cast<std::uint32_t>(m_layout.freeSectors), keys)) {
        m_messages.ShowOutOfMemory();
        return Fail(ExtractFailure::OutOfMemory);
    }
    std::optional<ExtractFailure> failure;
    {
        LongOperation frame(*this);
        std::array<std::uint8_t, 512> buffer{};
        WipeOnExit wipe(buffer);
        for (std::uint32_t offset = 0; offset < payload.size(); offset += 512) {
            if (PumpMessages()) {
                failure = ExtractFailure::Cancelled; // the reveal action says so
                break;
            }
            ShowProgress("Revealing file: %d%% (press Esc to cancel)",
                         static_cast<int>(offset * 100ULL / payload.size()));
            if (!ReadFreeSector(static_cast<std::int32_t>(positions.Next()), buffer)) {
                failure = ExtractFailure::Failed;
                break;
            }
            std::memcpy(payload.data() + offset, buffer.data(), buffer.size());
        }
        positions.Close();
        m_ui.ShowRestingStatus();
    }
    if (failure) {
        return Fail(*failure);
    }
    DecryptBuffer(keys, payload);
    return payload;
}

} // namespace vk
