// Revealing: the same positions from the same seed, the header first, then the whole payload.

#include "disk/disk_error.h"
#include "disk/disk_program.h"
#include "protect/block_chaining.h"
#include "protect/key_material.h"
#include "protect/payload.h"
#include "protect/position_generator.h"
#include "shell/ask_encryption.h"

#include <array>
#include <cstring>
#include <new>

namespace vk {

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
