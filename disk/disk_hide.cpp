// Hiding: the payload, encrypted when asked, goes sector by sector to the free sectors the
// position generator draws.

#include "disk/disk_program.h"
#include "disk/disk_strings.h"
#include "protect/key_material.h"
#include "shell/ask_encryption.h"

#include <fstream>
#include <system_error>

namespace vk::disk {
namespace {

// Reads exactly `bytes.size()` bytes from the start of the stream.
bool ReadExactly(std::ifstream& in, std::span<std::uint8_t> bytes) {
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::size_t>(in.gcount()) == bytes.size();
}

} // namespace

void DiskProgram::HideCommand() {
    std::optional<ChosenFile> chosen = m_messages.ChooseFile(kAllFilesFilter, false);
    if (!chosen) {
        return;
    }
    std::ifstream probe(chosen->path, std::ios::binary);
    std::error_code ec;
    if (!probe || !std::filesystem::is_regular_file(chosen->path, ec)) {
        Warn(DiskError::CannotOpenFile);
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
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!in || ec) {
        return Warn(DiskError::CannotOpenFile);
    }
    const std::int64_t length = static_cast<std::int64_t>(size);
    KeyMaterial keys;
    // A file too large for the disk is refused before the passphrase is typed.
    const auto fits = [&] {
        if (auto fit = CheckHideSize(m_layout, keys, length); !fit) {
            return Warn(fit.error());
        }
        return true;
    };
    if (!AskEncryption(m_ui, m_messages.strings(), m_settings, keys, true, fits)) {
        return false;
    }
    const bool completed = HidePayload(keys, length, [&](std::span<std::uint8_t> into) { return ReadExactly(in, into); });
    if (completed && m_messages.AskQuestion(MB_YESNO_QUESTION, IDS_FILL_QUESTION) == IDYES) {
        FillFreeSpace(true);
    }
    return completed;
}

bool DiskProgram::HidePayload(KeyMaterial& keys, std::int64_t length,
                              const std::function<bool(std::span<std::uint8_t>)>& readFile) {
    if (auto fits = CheckHideSize(m_layout, keys, length); !fits) {
        return Warn(fits.error());
    }

    WaitCursor wait(m_ui);
    m_ui.ShowStatus("Reading file...");
    Result<DiskPayload, DiskError> payload = BuildDiskPayload(keys, length, [&](std::span<std::uint8_t> into) {
        if (!readFile(into)) {
            return false;
        }
        m_ui.ShowStatus("Encrypting data...");
        return true;
    });
    if (!payload) {
        return Warn(payload.error());
    }

    m_ui.ShowStatus("Initialising permutation table...");
    Status<DiskError> written = Done{};
    {
        LongOperation frame(*this);
        written = WritePayload(target(), *payload, keys, LoopReporting("Hiding file: %d%% (press Esc to cancel)"));
        if (!written) {
            Warn(written.error());
        }
    }
    m_disk.Flush(m_layout.driveNumber());
    SetResting(written ? "File successfully hidden" : "Operation aborted");
    return written.ok();
}

} // namespace vk::disk
