// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The [Drives] section: paths kept per drive, defaults when absent, other lines untouched.

#include "disk/drive_settings.h"

#include <gtest/gtest.h>

namespace vk::disk {
namespace {

// Stores drive mappings in a parsed settings document, loads them back and compares the exact text
// as well, so an added, lost or moved line fails the test. Drive numbers index the map, with 0 for
// A and 1 for B.
TEST(DriveSettings, PathsRoundTripAndMissingKeysGiveTheDefault) {
    ProfileDocument settings = ProfileDocument::Parse("[Encryption]\nAlgorithm=IDEA\n");
    StoreDriveMapping(settings, 1, DriveMapping{"/home/u/floppy b.img"});
    const DriveMap map = LoadDriveMap(settings);
    EXPECT_EQ(map[1].path, "/home/u/floppy b.img");
    EXPECT_FALSE(map[1].blankImageOnFirstUse);
    EXPECT_EQ(map[0].path, DefaultDriveMapping(0).path);
    // The new section goes after the existing lines, and partition 0 writes no key of its own.
    EXPECT_EQ(settings.text(), "[Encryption]\nAlgorithm=IDEA\n[Drives]\nB=/home/u/floppy b.img\n");
}

TEST(DriveSettings, PartitionsRoundTripAndOldFilesReadAsTheFirstFatPartition) {
    // A has no partition key and B's is not a number; both must load as 0.
    ProfileDocument old = ProfileDocument::Parse("[Drives]\nA=/home/u/disk.img\nBPartition=two\n");
    const DriveMap before = LoadDriveMap(old);
    EXPECT_EQ(before[0].partition, 0u);
    EXPECT_EQ(before[1].partition, 0u);

    ProfileDocument settings;
    StoreDriveMapping(settings, 0, DriveMapping{"/home/u/disk.img", false, 2});
    EXPECT_EQ(settings.text(), "[Drives]\nA=/home/u/disk.img\nAPartition=2\n");
    EXPECT_EQ(LoadDriveMap(settings)[0].partition, 2u);
    StoreDriveMapping(settings, 0, DriveMapping{"/home/u/disk.img"});
    EXPECT_EQ(LoadDriveMap(settings)[0].partition, 0u);
}

} // namespace
} // namespace vk::disk
