// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The image program and the disk program ending at the same moment, many times over, while
// a third program reads the settings file: every read sees a whole file with the lines of
// the program that owns none of these sections, and the file ends with both programs'
// sections as each last wrote them.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <utility>

#include "disk/drive_settings.h"
#include "image/quantize/quantize_settings.h"
#include "platform/profile_file.h"
#include "shell/settings.h"
#include "tests/faults/fault_harness.h"

namespace vk::faults {
namespace {

constexpr int kRounds = 150;
const std::string kForeignLines = "; kept by every save\n[Someone else]\nkey=value\n";

class SettingsRaceTest : public FaultTest {};

TEST_F(SettingsRaceTest, ConcurrentSavesNeverTearOrLoseASection) {
    const std::filesystem::path file = folder() / "VEILKIT.INI";
    WriteBytes(file, {kForeignLines.begin(), kForeignLines.end()});

    // The image program: Encryption and Quantize, dithering switched each round.
    auto imageProgram = [&] {
        for (int i = 0; i < kRounds; ++i) {
            CipherSettings cipher;
            cipher.algorithm = ALG_TRELL;
            quantize::QuantizeOptions quantize;
            quantize.dithering = i % 2 == 0;
            if (!SaveSettings(file, cipher, &quantize)) {
                return 1;
            }
        }
        return 0;
    };
    // The disk program: Encryption and the drive mapping, a new image path each round.
    auto diskProgram = [&] {
        for (int i = 0; i < kRounds; ++i) {
            CipherSettings cipher;
            cipher.algorithm = ALG_DES;
            if (!SaveSettings(file, cipher)) {
                return 1;
            }
            const bool stored = ProfileFile(file).Update([&](ProfileDocument& document) {
                disk::StoreDriveMapping(document, 0, DriveMapping{"/images/a" + std::to_string(i) + ".img"});
            });
            if (!stored) {
                return 1;
            }
        }
        return 0;
    };

    const int imagePid = StartChild(imageProgram);
    const int diskPid = StartChild(diskProgram);
    ASSERT_GT(imagePid, 0);
    ASSERT_GT(diskPid, 0);

    int imageResult = -1;
    int diskResult = -1;
    int torn = 0;
    int reads = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((imageResult == -1 || diskResult == -1) && std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::uint8_t> bytes = ReadBytes(file);
        const std::string text(bytes.begin(), bytes.end());
        ++reads;
        if (text.rfind(kForeignLines, 0) != 0 || text.back() != '\n') {
            ++torn;
        }
        if (imageResult == -1) {
            imageResult = ChildExitCode(imagePid, false);
        }
        if (diskResult == -1) {
            diskResult = ChildExitCode(diskPid, false);
        }
    }
    for (const auto& [pid, result] : {std::pair{imagePid, &imageResult}, std::pair{diskPid, &diskResult}}) {
        if (*result == -1) {
            ::kill(pid, SIGKILL);
            ChildExitCode(pid, true);
        }
    }
    EXPECT_EQ(imageResult, 0);
    EXPECT_EQ(diskResult, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";

    const ProfileDocument document = ProfileFile(file).Read();
    const std::string text = document.text();
    EXPECT_EQ(text.rfind(kForeignLines, 0), 0u);
    EXPECT_NE(text.find("[Quantize]"), std::string::npos);
    EXPECT_EQ(text.find("[Quantize]"), text.rfind("[Quantize]"));
    EXPECT_EQ(text.find("[Encryption]"), text.rfind("[Encryption]"));
    EXPECT_EQ(document.GetString("Drives", "A", ""), "/images/a" + std::to_string(kRounds - 1) + ".img");
    CipherSettings cipher;
    quantize::QuantizeOptions quantize;
    LoadSettings(file, cipher, &quantize);
    EXPECT_FALSE(quantize.dithering); // the image program's last round
}

} // namespace
} // namespace vk::faults
