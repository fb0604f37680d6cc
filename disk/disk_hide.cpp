// Hiding: the payload, encrypted when asked, goes sector by sector to the free sectors the
// position generator draws.

#include "disk/disk_error.h"
#include "disk/disk_program.h"
#include "platform/le_bytes.h"
#include "protect/block_chaining.h"
#include "protect/key_material.h"
#include "protect/payload.h"
#include "protect/position_generator.h"
#include "shell/ask_encryption.h"

#include <array>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

namespace vk {
namespace {

constexpr int kQuestionFill = 40;

// Reads exactly `bytes.size()` bytes from the start of the stream.
bool ReadExactly(std::ifstream& in, std::span<std::uint8_t> bytes) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::size_t>(in.gcount()) == bytes.size();
}

} // namespace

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
    return completed;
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
    PutU32(payload, 0, MakeStamp());
    m_ui.ShowStatus("Reading file...");
    PutU32(payload, 4, static_cast<std::uint32_t>(length));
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

} // namespace vk
