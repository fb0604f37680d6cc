// Floppy disk images on the command line: FAT12 images analysed, hidden in, revealed from
// and filled with the disk program's core and texts. The image is worked on in memory and
// saved whole, atomically.

#include "cli/carrier.h"
#include "cli/deferred_interrupts.h"
#include "disk/disk_analysis.h"
#include "disk/disk_embedding.h"
#include "disk/disk_strings.h"
#include "disk/image_bytes_disk.h"
#include "platform/atomic_file.h"
#include "platform/le_bytes.h"
#include "protect/key_material.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace vk::cli {

namespace {

using disk::DiskError;

// A FAT boot sector by its parameter block; the analysis refuses what the program cannot
// handle (other sector sizes, 16-bit FATs, large disks) with its own messages.
bool LooksLikeFatImage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 512 || bytes.size() % 512 != 0) {
        return false;
    }
    const std::uint32_t bytesPerSector = GetU16(bytes, 11);
    const std::uint32_t sectorsPerCluster = bytes[13];
    const bool jump = bytes[0] == 0xEB || bytes[0] == 0xE9;
    const bool sectorSize = bytesPerSector >= 128 && bytesPerSector <= 4096 && (bytesPerSector & (bytesPerSector - 1)) == 0;
    const bool clusterSize = sectorsPerCluster != 0 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
    return jump && sectorSize && clusterSize && GetU16(bytes, 14) != 0 && bytes[16] != 0 && bytes[21] >= 0xF0;
}

class DiskCarrier : public Carrier {
public:
    const ProgramStrings& strings() const override { return disk::DiskProgramStrings(); }
    bool HidesInPlace() const override { return true; }

    bool Load(std::span<const std::uint8_t> bytes, Output& output) override {
        m_disk = std::make_unique<disk::ImageBytesDisk>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        auto analysis = disk::AnalyseDisk(*m_disk, m_layout.driveLetter);
        if (!analysis) {
            return Say(output, analysis.error());
        }
        disk::ApplyAnalysis(m_layout, *analysis);
        return true;
    }

    InfoLines Info() const override {
        return {
            {"format", "FAT12 disk image"},
            {"size", std::to_string(std::int32_t{m_layout.totalSectors} * 512 / 1024) + "K"},
            {"sectors", std::to_string(m_layout.totalSectors)},
            {"free sectors", std::to_string(m_layout.freeSectors)},
            {"capacity", std::to_string(Capacity())},
        };
    }

    // Without encryption a file of free sectors × 512 − 8 bytes fills the disk exactly; with
    // encryption that length rounds to the same payload.
    std::uint64_t Capacity() const override {
        const std::int64_t bytes = std::int64_t{m_layout.freeSectors} * 512 - 8;
        return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
    }

    std::string TooLargeText() const override { return std::string(disk::MessageTextOf(DiskError::FileTooBig)); }

    bool Hide(std::span<const std::uint8_t> file, KeyMaterial& keys, const std::filesystem::path& out,
              const CarrierOptions& options, Output& output) override {
        if (!WritableImagePath(out, output)) {
            return false;
        }
        if (auto fits = disk::CheckHideSize(m_layout, keys, static_cast<std::int64_t>(file.size())); !fits) {
            return Say(output, fits.error());
        }
        output.Progress("Reading file...");
        auto payload = disk::BuildDiskPayload(keys, static_cast<std::int64_t>(file.size()),
                                              [&](std::span<std::uint8_t> into) {
                                                  std::memcpy(into.data(), file.data(), file.size());
                                                  output.Progress("Encrypting data...");
                                                  return true;
                                              });
        if (!payload) {
            return Say(output, payload.error());
        }
        output.Progress("Initialising permutation table...");
        if (auto written = disk::WritePayload(target(), *payload, keys,
                                              Reporting(output, "Hiding file: %d%% (press Esc to cancel)"));
            !written) {
            return Say(output, written.error());
        }
        if (options.fillAfterHide && !FillLoaded(options, output)) {
            return false;
        }
        return Save(out, output);
    }

    std::optional<SecureBytes> Reveal(KeyMaterial& keys, Output& output) override {
        if (keys.encryptionActive() && !keys.SetupCipher(true)) {
            Say(output, DiskError::OutOfMemory);
            return std::nullopt;
        }
        std::int32_t length = 0;
        if (m_layout.freeSectors > 0) {
            auto found = disk::ReadHiddenLength(target(), keys, {});
            if (!found) {
                Say(output, found.error()); // then nothing is found
            }
            length = found ? *found : -1;
        }
        if (!disk::PlausibleHiddenLength(m_layout, keys, length)) {
            keys.ClearKeys();
            Say(output, DiskError::NothingHidden);
            return std::nullopt;
        }
        auto payload = disk::ExtractPayload(target(), keys, length,
                                            Reporting(output, "Revealing file: %d%% (press Esc to cancel)"));
        keys.ClearKeys();
        if (!payload) {
            Say(output, payload.error());
            return std::nullopt;
        }
        const auto hidden = std::span<const std::uint8_t>(*payload).subspan(8, static_cast<std::size_t>(length));
        return SecureBytes(hidden.begin(), hidden.end());
    }

    bool Fill(const std::filesystem::path& path, const CarrierOptions& options, Output& output) override {
        return WritableImagePath(path, output) && FillLoaded(options, output) && Save(path, output);
    }

private:
    disk::DiskTarget target() { return disk::DiskTarget{*m_disk, m_layout}; }

    static bool Say(Output& output, DiskError error) {
        output.Message(disk::MessageTextOf(error));
        return false;
    }

    static disk::SectorLoop Reporting(Output& output, const char* format) {
        disk::SectorLoop loop;
        loop.progress = [&output, format](int percent) {
            std::array<char, 64> text{};
            std::snprintf(text.data(), text.size(), format, percent);
            output.Progress(text.data());
        };
        return loop;
    }

    // Every free sector not holding hidden data: after a hide the sectors it wrote are spared,
    // after a load every free sector is filled.
    bool FillLoaded(const CarrierOptions& options, Output& output) {
        disk::GarbageGenerator garbage;
        if (options.garbageLine) {
            garbage.Seed(*options.garbageLine);
        } else if (!garbage.SeedFromSystem()) {
            output.Message("Cannot read the system's random source.");
            return false;
        }
        if (auto filled = disk::FillFreeSectors(target(), garbage,
                                                Reporting(output, "Filling space: %d%% (press Esc to cancel)"));
            !filled) {
            return Say(output, filled.error());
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
            return Say(output, DiskError::OutputWriteFailed);
        }
        return true;
    }

    std::unique_ptr<disk::ImageBytesDisk> m_disk;
    disk::DiskLayout m_layout;
};

const CarrierRegistration kRegistered{{"fat12", LooksLikeFatImage, [] { return std::make_unique<DiskCarrier>(); }}};

} // namespace

} // namespace vk::cli
