// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hide, fill and reveal on real floppy images: the file system stays clean and every file on
// it stays byte for byte what it was.

#include "disk/disk_program.h"
#include "fake_disk_window.h"
#include "floppy_fixture.h"

#include <gtest/gtest.h>

namespace vk::disk {
namespace {

// Builds a real FAT image for each floppy size, copies two ordinary files in, then hides an
// encrypted file and fills the rest through the same commands a user gives. The outside tools then
// judge the result: fsck.fat checks the structure and mtype reads the files back. The secret is
// revealed last, which shows that the fill spared its sectors.
TEST(FloppyImages, HideAndFillLeaveFilesAndFileSystemIntact) {
    if (!test::HaveFloppyTools()) {
        GTEST_SKIP() << "mkfs.fat or mtools missing";
    }
    const auto folder = test::TestFolder("images");
    struct Case {
        int kilobytes;
        std::string extra;
        std::size_t hidden;
    };
    // The last case uses two sectors per cluster, so free clusters and free sectors are no longer
    // the same count.
    const Case cases[] = {{360, "", 40000}, {720, "", 100000}, {1200, "", 300000}, {1440, "-s 2", 200000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kilobytes);
        const auto image = folder / "disk.img";
        ASSERT_TRUE(test::MakeFloppy(image, c.kilobytes, c.extra));
        const auto first = test::PatternBytes(12345, 1);
        const auto second = test::PatternBytes(70000, 2);
        ASSERT_TRUE(test::CopyIntoFloppy(image, "FIRST.BIN", first));
        ASSERT_TRUE(test::CopyIntoFloppy(image, "SECOND.BIN", second));
        const auto secret = test::PatternBytes(c.hidden, 3);
        const auto source = folder / "secret.bin";
        test::WriteWholeFile(source, secret);

        ScriptedUserInterface ui;
        test::FakeDiskWindow window(ui);
        // The first mapping is the image under test, and the other is left at its defaults.
        MappedDrives drives({DriveMapping{image}, DriveMapping{}});
        CipherSettings settings;
        settings.usePolicy = POLICY_ALWAYS;
        DiskProgram program(ui, window, drives, settings);

        ui.files.push_back(ChosenFile{source, "secret.bin"});
        ui.passphrases.push_back(SecureString("a long passphrase"));
        ui.answers.push_back(IDYES);
        window.garbage.push_back("keystrokes");
        program.HideCommand();
        // This text appears only after both the hide and the fill have succeeded, so the checks
        // below look at a fully written disk.
        ASSERT_EQ(program.restingText(), "Free space successfully filled");
        EXPECT_TRUE(test::FloppyIsClean(image));
        EXPECT_EQ(test::ReadFromFloppy(image, "FIRST.BIN"), first);
        EXPECT_EQ(test::ReadFromFloppy(image, "SECOND.BIN"), second);
        // Hiding and filling must overwrite sectors in place and never lengthen the image: 360
        // gives 368640 bytes.
        EXPECT_EQ(std::filesystem::file_size(image), std::uintmax_t(c.kilobytes) * 1024);

        const auto out = folder / "out.bin";
        ui.passphrases.push_back(SecureString("a long passphrase"));
        ui.revealChoices.push_back(RevealChoice::File);
        ui.files.push_back(ChosenFile{out, "out.bin"});
        program.RevealCommand();
        EXPECT_EQ(test::ReadFileBytes(out), secret);
        EXPECT_EQ(ui.messages.size(), 1U); // only the fill question
    }
}

} // namespace
} // namespace vk::disk
