// Floppy disk images on the command line: FAT12 images analysed, hidden in, revealed from
// and filled with the disk program's core and texts. The image is worked on in memory and
// saved whole, atomically.

#include "cli/carrier.h"
#include "cli/deferred_interrupts.h"
#include "disk/disk_layout.h"
#include "disk/disk_program.h"
#include "disk/disk_program_strings.h"
#include "disk/image_bytes_disk.h"
#include "platform/atomic_file.h"
#include "protect/key_material.h"

#include <memory>
#include <system_error>

namespace vk::cli {

namespace {

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8);
}

// A FAT boot sector by its parameter block; the analysis refuses what the program cannot
// handle (other sector sizes, 16-bit FATs, large disks) with its own messages.
bool LooksLikeFatImage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 512 || bytes.size() % 512 != 0) {
        return false;
    }
    const std::uint32_t bytesPerSector = Le16(bytes, 11);
    const std::uint32_t sectorsPerCluster = bytes[13];
    const bool jump = bytes[0] == 0xEB || bytes[0] == 0xE9;
    const bool sectorSize = bytesPerSector >= 128 && bytesPerSector <= 4096 && (bytesPerSector & (bytesPerSector - 1)) == 0;
    const bool clusterSize = sectorsPerCluster != 0 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
    return jump && sectorSize && clusterSize && Le16(bytes, 14) != 0 && bytes[16] != 0 && bytes[21] >= 0xF0;
}

// The disk program's user interface on a terminal: messages and progress go to Output; the
// keys and choices were settled by the command line beforehand.
class OutputUserInterface final : public UserInterface {
public:
    explicit OutputUserInterface(Output& output) : m_output(&output) {}
    void setOutput(Output& output) { m_output = &output; }

    int MessageBox(std::string_view text, std::string_view, Buttons buttons, Icon) override {
        m_output->Message(text);
        return buttons == Buttons::Ok ? IDOK : IDNO;
    }
    void ShowOutOfMemory(std::string_view) override { m_output->Message("Out of memory"); }
    std::optional<ChosenFile> ChooseFile(const FileFilters&, int, bool) override { return std::nullopt; }
    void ShowStatus(std::string_view text) override { m_output->Progress(text); }
    void ShowRestingStatus() override {}
    std::optional<SecureString> AskPassphrase(bool) override { return std::nullopt; }
    bool RunCryptOptions(CipherSettings&) override { return false; }
    void RunRevealDialog(RevealSession&) override {}
    void ViewText(std::string_view) override {}
    void SetWaitCursor(bool) override {}
    bool EscapePressed() override { return false; }

private:
    Output* m_output;
};

class QuietDiskWindow final : public DiskWindow {
public:
    std::optional<std::string> garbageLine;
    bool seedFailed = false;

    bool SelectDrive(char& letter) override {
        letter = 'A';
        return true;
    }
    bool GetGarbage(GarbageGenerator& generator) override {
        if (garbageLine) {
            generator.Seed(*garbageLine);
            return true;
        }
        seedFailed = !generator.SeedFromSystem();
        return !seedFailed;
    }
    void RepaintMap() override {}
    void RepaintCell(int) override {}
    void SetCommandsEnabled(bool) override {}
    void SetRestingText(std::string_view) override {}
};

class NullOutput final : public Output {
public:
    void Message(std::string_view) override {}
    void Progress(std::string_view) override {}
};

class DiskCarrier : public Carrier {
public:
    const ProgramStrings& strings() const override { return DiskProgramStrings(); }
    bool HidesInPlace() const override { return true; }

    bool Load(std::span<const std::uint8_t> bytes, Output& output) override {
        m_disk = std::make_unique<ImageBytesDisk>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        m_ui.setOutput(output);
        m_program = std::make_unique<DiskProgram>(m_ui, m_window, *m_disk, m_settings);
        return m_program->AnalyseDisk();
    }

    InfoLines Info() const override {
        const DiskLayout& layout = m_program->layout();
        return {
            {"format", "FAT12 disk image"},
            {"size", std::to_string(std::int32_t{layout.totalSectors} * 512 / 1024) + "K"},
            {"sectors", std::to_string(layout.totalSectors)},
            {"free sectors", std::to_string(layout.freeSectors)},
            {"capacity", std::to_string(Capacity())},
        };
    }

    // Without encryption a file of free sectors × 512 − 8 bytes fills the disk exactly; with
    // encryption that length rounds to the same payload.
    std::uint64_t Capacity() const override {
        const std::int64_t bytes = std::int64_t{m_program->layout().freeSectors} * 512 - 8;
        return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
    }

    std::string TooLargeText() const override { return *strings().find(26); } // "This file is too big ..."

    bool Hide(std::span<const std::uint8_t> file, KeyMaterial& keys, const std::filesystem::path& out,
              const CarrierOptions& options, Output& output) override {
        m_ui.setOutput(output);
        if (!WritableImagePath(out, output)) {
            return false;
        }
        if (!m_program->HideBytes(keys, file)) {
            return false;
        }
        if (options.fillAfterHide && !FillLoaded(options, output)) {
            return false;
        }
        return Save(out, output);
    }

    std::optional<SecureBytes> Reveal(KeyMaterial& keys, Output& output) override {
        m_ui.setOutput(output);
        return m_program->RevealBytes(keys);
    }

    bool Fill(const std::filesystem::path& path, const CarrierOptions& options, Output& output) override {
        m_ui.setOutput(output);
        return WritableImagePath(path, output) && FillLoaded(options, output) && Save(path, output);
    }

private:
    // Every free sector not holding hidden data: after a hide the sectors it wrote are spared,
    // after a load every free sector is filled.
    bool FillLoaded(const CarrierOptions& options, Output& output) {
        m_window.garbageLine = options.garbageLine;
        if (!m_program->FillFreeSpace(true) || m_program->restingText() != "Free space successfully filled") {
            if (m_window.seedFailed) {
                output.Message("Cannot read the system's random source.");
            }
            return false;
        }
        return true;
    }

    // Images are saved by replacing the file; a device would lose its node, so it is refused.
    static bool WritableImagePath(const std::filesystem::path& path, Output& output) {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            output.Message(path.string() + " is not a disk image file; use vkdisk for a floppy drive.");
            return false;
        }
        return true;
    }

    bool Save(const std::filesystem::path& out, Output& output) {
        const DeferredInterrupts whileSaving;
        AtomicFileWriter writer(out, 0644);
        if (!writer.ok() || !writer.write(m_disk->image()) || !writer.commit()) {
            output.Message(*strings().find(39)); // "An error occured while writing to the file"
            return false;
        }
        return true;
    }

    NullOutput m_nullOutput;
    OutputUserInterface m_ui{m_nullOutput};
    QuietDiskWindow m_window;
    CipherSettings m_settings;
    std::unique_ptr<ImageBytesDisk> m_disk;
    std::unique_ptr<DiskProgram> m_program;
};

const CarrierRegistration kRegistered{{"fat12", LooksLikeFatImage, [] { return std::make_unique<DiskCarrier>(); }}};

} // namespace

} // namespace vk::cli
