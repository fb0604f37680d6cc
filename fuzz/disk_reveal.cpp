// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A floppy whose first sectors are the fuzzer's bytes (the rest blank, up to the size its
// boot sector gives), revealed with every cipher and mode through the disk program's
// Reveal command and the File button. When a file is hidden first, the saved file is
// the hidden one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "disk/disk_program.h"
#include "fuzz/reveal_input.h"
#include "shell/testing/scripted_user_interface.h"

namespace {

// Keeps a disk image in memory and drives one hide and one reveal over it, so what the hide writes
// is what the reveal reads. The carrier part of the input fills the image, while a scripted
// interface and a silent window stand in for the user. Passphrases, answers and file choices must
// be queued before the command that uses them. The revealed file is compared with the hidden one
// only when the hide succeeded and the passphrases allow it.
class MemoryFloppy final : public vk::AbsoluteDisk {
public:
    explicit MemoryFloppy(std::span<const std::uint8_t> bytes) {
        std::size_t sectors = (bytes.size() + 511) / 512;
        if (bytes.size() >= 512) {
            // Bytes 19 and 20 hold the sector count, low byte first: 0x40, 0x0B gives 2880, so a
            // 700-byte input grows from 2 sectors to 2880.
            const std::size_t total = bytes[19] | (bytes[20] << 8);
            sectors = std::min(std::max(total, sectors), kMaxSectors);
        }
        m_bytes.assign(sectors * 512, 0);
        if (!bytes.empty()) {
            // The smaller size matters when the input exceeds the cap; the excess is dropped.
            std::memcpy(m_bytes.data(), bytes.data(), std::min(bytes.size(), m_bytes.size()));
        }
    }
    int ReadSectors(int, std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> buffer) override {
        // Widened before multiplying, since sector 8388608 times 512 would wrap to 0 in 32 bits.
        const std::uint64_t begin = std::uint64_t{first} * 512;
        const std::uint64_t length = std::uint64_t{count} * 512;
        if (length > buffer.size() || begin + length > m_bytes.size()) {
            return 5; // EIO
        }
        std::memcpy(buffer.data(), m_bytes.data() + begin, length);
        return 0;
    }
    int WriteSectors(int, std::uint32_t first, std::uint32_t count, std::span<const std::uint8_t> buffer) override {
        const std::uint64_t begin = std::uint64_t{first} * 512;
        const std::uint64_t length = std::uint64_t{count} * 512;
        // Checked before copying, so a refused write leaves the image unchanged.
        if (length > buffer.size() || begin + length > m_bytes.size()) {
            return 5;
        }
        std::memcpy(m_bytes.data() + begin, buffer.data(), length);
        return 0;
    }
    std::uint16_t GetDriveClusters(int) override {
        // True only for an empty carrier, as even one byte is rounded up to a whole sector.
        if (m_bytes.size() < 512) {
            return 0;
        }
        return vk::DriveClustersFromBootSector(std::span<const std::uint8_t, 512>(m_bytes.data(), 512));
    }
    int BeginOperation(int) override { return 0; }
    int EndOperation(int, bool) override { return 0; }
    int Flush(int) override { return 0; }

private:
    // Caps the image at 5760 sectors, where the 16-bit count could ask for 65535.
    static constexpr std::size_t kMaxSectors = 2 * 2880;
    std::vector<std::uint8_t> m_bytes;
};

class QuietWindow final : public vk::disk::DiskWindow {
public:
    bool SelectDrive(char& letter) override {
        letter = 'A';
        return true;
    }
    bool GetGarbage(vk::disk::GarbageGenerator&) override { return false; }
    void RepaintMap() override {}
    void RepaintCell(int) override {}
    void SetCommandsEnabled(bool) override {}
    void SetRestingText(std::string_view) override {}
};

vk::SecureString Secure(const std::string& text) {
    return vk::SecureString(text.begin(), text.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vk::fuzz::RevealInput input = vk::fuzz::ReadRevealInput({data, size});
    MemoryFloppy floppy(input.carrier);
    vk::ScriptedUserInterface ui;
    QuietWindow window;
    vk::CipherSettings settings = input.settings;
    vk::disk::DiskProgram program(ui, window, floppy, settings);

    bool hidden = false;
    if (input.hideFirst) {
        const auto file = vk::fuzz::ScratchFolder() / "hidden.bin";
        vk::fuzz::WriteBytes(file, input.hidden);
        ui.passphrases.emplace_back(Secure(input.passphrase));
        ui.answers.push_back(vk::IDNO); // no fill after the hide
        hidden = program.HideOnDisk(file);
        // Drops whatever the hide left unused, so the reveal starts with its own entries alone.
        ui.passphrases.clear();
        ui.answers.clear();
    }

    const auto revealed = vk::fuzz::ScratchFolder() / "revealed.bin";
    // The scratch folder outlives a single run, so an earlier result could otherwise be compared
    // here.
    std::filesystem::remove(revealed);
    ui.passphrases.emplace_back(Secure(input.RevealPassphrase()));
    ui.revealChoices.push_back(vk::RevealChoice::File);
    ui.files.emplace_back(vk::ChosenFile{revealed, "revealed.bin"});
    const bool found = program.RevealCommand();
    // With encryption off, a differing passphrase still has to give the file back.
    if (hidden && input.ExpectRoundTrip() && !input.hidden.empty()) {
        VK_FUZZ_REQUIRE(found);
        const std::vector<std::uint8_t> bytes = vk::fuzz::ReadBytes(revealed);
        // Both ends are passed, so a difference in length fails too.
        VK_FUZZ_REQUIRE(std::equal(bytes.begin(), bytes.end(), input.hidden.begin(), input.hidden.end()));
    }
    return 0;
}
