// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A 32 GB FAT32 image (sparse) with every other cluster in use: the analysis, which reads the
// boot sector and the FAT only, and a hide and reveal of 1 MB, which touch only their sectors.

#include "disk/disk_analysis.h"
#include "disk/disk_embedding.h"
#include "platform/le_bytes.h"
#include "platform/sectors/medium_disk.h"
#include "protect/key_material.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace vk::disk {
namespace {

// Measures the analysis of a large FAT32 volume, and a 1 MB hide and reveal on it, using an image
// made by mkfs.fat. Both benchmarks share the one Volume from TheVolume, so the image is built
// once, and each opens it through its own MediumDisk. If the tool failed or the image can't be
// opened, they skip with an error. The analysis supplies the layout that the hide and the reveal
// then use to find their sectors.
struct Volume {
    Volume() {
        folder = std::filesystem::temp_directory_path() / ("vk-volume-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        image = folder / "volume.img";
        // The size is in blocks of 1024 bytes: 33 554 432 of them make 32 GB. The sbin folders are
        // added to PATH because mkfs.fat is often installed there and an ordinary user's PATH may
        // lack them.
        const std::string command = "PATH=$PATH:/usr/sbin:/sbin mkfs.fat -C -F 32 -i 12345678 '" + image.string() +
                                    "' 33554432 >/dev/null 2>&1";
        ok = std::system(command.c_str()) == 0;
        if (ok) {
            UseEveryOtherCluster();
        }
    }
    ~Volume() { std::filesystem::remove_all(folder); }

    // Marks clusters 3, 5, 7, ... in use in the first FAT (the one the analysis reads).
    void UseEveryOtherCluster() {
        std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
        std::vector<std::uint8_t> boot(512);
        file.read(reinterpret_cast<char*>(boot.data()), 512);
        // In a FAT32 boot sector, offset 14 holds the number of reserved sectors and offset 36 the
        // sectors per FAT. The first FAT starts right after the reserved sectors; with 32 of them
        // that is byte 16 384.
        const std::uint32_t reserved = GetU16(boot, 14);
        const std::uint32_t fatSectors = GetU32(boot, 36);
        std::vector<std::uint8_t> fat(std::size_t{fatSectors} * 512);
        file.seekg(std::streamoff{reserved} * 512);
        file.read(reinterpret_cast<char*>(fat.data()), static_cast<std::streamsize>(fat.size()));
        // An entry takes 4 bytes, so cluster 3 is at byte 12. The bound lets the loop touch only
        // entries that lie wholly inside the table. Entries 0 and 1 are reserved in FAT, and the
        // loop leaves them and cluster 2 as they are.
        for (std::size_t n = 3; n * 4 + 4 <= fat.size(); n += 2) {
            // The end-of-chain mark makes each of these clusters a chain of its own, so it counts
            // as in use.
            PutU32(fat, n * 4, 0x0FFFFFFF);
        }
        // The read moved the file position to the end of the table. Seeking back is needed to
        // write over the same bytes, and a file stream also requires it between reading and
        // writing.
        file.seekp(std::streamoff{reserved} * 512);
        file.write(reinterpret_cast<const char*>(fat.data()), static_cast<std::streamsize>(fat.size()));
    }

    std::filesystem::path folder, image;
    bool ok = false;
};

Volume& TheVolume() {
    // Built on the first call, which both benchmarks make before their timed loop. The destructor
    // runs at program exit and deletes the image.
    static Volume volume;
    return volume;
}

void BM_AnalyseHalfFree32GB(benchmark::State& state) {
    Volume& volume = TheVolume();
    MediumDisk disk;
    // The test of ok comes first, so no open is tried on an image that was not made.
    if (!volume.ok || disk.Open(volume.image, SectorFile::Access::ReadOnly) != 0) {
        state.SkipWithError("mkfs.fat missing or failed");
        return;
    }
    std::int64_t free = 0;
    for (auto _ : state) {
        auto analysis = AnalyseDisk(disk, 'A');
        // A failed analysis shows up as -1 in the counter.
        free = analysis ? analysis->freeSectors : -1;
        benchmark::DoNotOptimize(free);
    }
    state.counters["free_sectors"] = static_cast<double>(free);
}

void BM_HideAndReveal1MBOn32GB(benchmark::State& state) {
    Volume& volume = TheVolume();
    MediumDisk disk;
    if (!volume.ok || disk.Open(volume.image, SectorFile::Access::ReadWrite) != 0) {
        state.SkipWithError("mkfs.fat missing or failed");
        return;
    }
    auto analysis = AnalyseDisk(disk, 'A');
    DiskLayout layout;
    ApplyAnalysis(layout, *analysis);
    const std::vector<std::uint8_t> file(1 << 20, 0x5A);
    for (auto _ : state) {
        // Fresh keys for each pass. The same object must serve the write and both reads, because
        // the hidden data is located with it.
        KeyMaterial keys;
        auto payload =
            BuildDiskPayload(keys, static_cast<std::int64_t>(file.size()), [&](std::span<std::uint8_t> into) {
                std::copy(file.begin(), file.end(), into.begin());
                return true;
            });
        const bool hidden = payload && WritePayload(DiskTarget{disk, layout}, *payload, keys, {}).ok();
        // The length has to be read back first, as the extraction takes it as an argument.
        auto length = ReadHiddenLength(DiskTarget{disk, layout}, keys, {});
        const bool revealed = length && ExtractPayload(DiskTarget{disk, layout}, keys, *length, {}).ok();
        if (!hidden || !revealed) {
            state.SkipWithError("hide or reveal failed");
            return;
        }
    }
    // Each pass writes the file and reads it back, so 2 * 1 048 576 bytes are counted.
    state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(file.size()));
}

BENCHMARK(BM_AnalyseHalfFree32GB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HideAndReveal1MBOn32GB)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vk::disk

BENCHMARK_MAIN();
