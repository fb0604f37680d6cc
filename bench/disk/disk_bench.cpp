// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hide, reveal and fill on a 1.44 MB image file at full capacity (1 457 656 bytes hidden).

#include "disk/disk_program.h"
#include "platform/sectors/blank_floppy.h"
#include "shell/testing/scripted_user_interface.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace vk::disk {
namespace {

// Drives DiskProgram through its hide, reveal and fill commands on a blank floppy image, with
// scripted objects standing in for the window and the dialogs. A Bench owns the temporary folder,
// the image, the secret and the program, and removes the folder when it goes. Hide and Reveal
// first queue the replies the command will ask for and then issue it, so the queueing is part of
// the measured time. A reveal needs an earlier hide with the same passphrase and settings on the
// same image.
class SilentWindow final : public DiskWindow {
public:
    bool SelectDrive(char&) override { return true; }
    bool GetGarbage(GarbageGenerator& generator) override {
        generator.Seed("benchmark keystrokes");
        return true;
    }
    void RepaintMap() override {}
    void RepaintCell(int) override {}
    void SetCommandsEnabled(bool) override {}
    void SetRestingText(std::string_view) override {}
};

struct Bench {
    explicit Bench(bool encrypt) {
        // The name depends on the process id alone, so two Bench objects must not exist at once:
        // the first to go would delete the other's files. Each benchmark holds one local Bench,
        // which keeps to this.
        folder = std::filesystem::temp_directory_path() / ("vk-disk-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        image = folder / "disk.img";
        secret = folder / "secret.bin";
        out = folder / "out.bin";
        CreateBlankFloppy(image, 1);
        drives.setMapping(0, DriveMapping{image});
        // 2847 sectors hold 1 457 664 bytes. Less 8 that leaves 1 457 656 for a plain file; with
        // encryption another 8 go, leaving 1 457 648.
        std::vector<char> bytes(2847 * 512 - 8 - (encrypt ? 8 : 0));
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(i * 131 + 7);
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a command opens the file.
        std::ofstream(secret, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        settings.usePolicy = encrypt ? POLICY_ALWAYS : POLICY_NEVER;
    }
    ~Bench() { std::filesystem::remove_all(folder); }

    void Hide() {
        // The replies must be queued before the command runs, since it takes them while it works.
        // They are queued afresh on each call.
        ui.files.push_back(ChosenFile{secret, "secret.bin"});
        ui.passphrases.push_back(SecureString("benchmark passphrase"));
        ui.answers.push_back(IDNO);
        program.HideCommand();
    }
    void Reveal() {
        ui.passphrases.push_back(SecureString("benchmark passphrase"));
        ui.revealChoices.push_back(RevealChoice::File);
        ui.files.push_back(ChosenFile{out, "out.bin"});
        program.RevealCommand();
    }

    // Members are built in this order and destroyed in reverse. program must stay last, because it
    // is constructed from the four members above it.
    std::filesystem::path folder, image, secret, out;
    ScriptedUserInterface ui;
    SilentWindow window;
    CipherSettings settings;
    MappedDrives drives{DriveMap{}};
    DiskProgram program{ui, window, drives, settings};
};

void BM_HideFullDisk(benchmark::State& state) {
    Bench bench(state.range(0) != 0);
    for (auto _ : state) {
        bench.Hide();
    }
    // Checked after the loop, so it reports how the last hide ended.
    if (bench.program.restingText() != "File successfully hidden") {
        state.SkipWithError("hide failed");
    }
    // Counts the full 2847 sectors, 1 457 664 bytes a pass, rather than the slightly shorter
    // secret.
    state.SetBytesProcessed(state.iterations() * 2847 * 512);
}

void BM_RevealFullDisk(benchmark::State& state) {
    Bench bench(state.range(0) != 0);
    // One untimed hide gives the loop something to reveal; the passes then read the same hidden
    // file again and again.
    bench.Hide();
    for (auto _ : state) {
        bench.Reveal();
    }
    // Compares the sizes of the last revealed file and the secret, not their contents.
    if (std::filesystem::file_size(bench.out) != std::filesystem::file_size(bench.secret)) {
        state.SkipWithError("reveal failed");
    }
    state.SetBytesProcessed(state.iterations() * 2847 * 512);
}

void BM_FillFreeSpace(benchmark::State& state) {
    Bench bench(false);
    for (auto _ : state) {
        bench.ui.answers.push_back(IDYES); // overwrite what an earlier hide left
        bench.program.FillFreeSpace(false);
    }
    state.SetBytesProcessed(state.iterations() * 2847 * 512);
}

BENCHMARK(BM_HideFullDisk)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevealFullDisk)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillFreeSpace)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vk::disk

BENCHMARK_MAIN();
