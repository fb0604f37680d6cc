// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which medium drives A and B stand for: a floppy block device, or an image file.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vk {

inline constexpr int kDriveCount = 2; // 0 = A, 1 = B

struct DriveMapping {
    std::filesystem::path path;
    // The image at `path` is the program's own default: when it does not exist yet it is
    // created blank on first use.
    bool blankImageOnFirstUse = false;
    // The partition of a medium with a partition table that the drive stands for, numbered as
    // fdisk does; 0 is the first FAT partition.
    unsigned partition = 0;
};

// "/dev/fd0" for A, "/dev/fd1" for B.
std::filesystem::path DefaultDevicePath(int drive);
// $XDG_DATA_HOME/veilkit/drive-a.img (else ~/.local/share/veilkit/...).
std::filesystem::path DefaultImagePath(int drive);

// The device when it exists, else the default image.
DriveMapping DefaultDriveMapping(int drive, const std::function<bool(const std::filesystem::path&)>& exists = {});

// A mapping from the settings value: empty means the default; the default image path keeps
// its create-on-first-use property whoever wrote it.
DriveMapping MappingFromSetting(int drive, std::string_view value,
                                const std::function<bool(const std::filesystem::path&)>& exists = {});

using DriveMap = std::array<DriveMapping, kDriveCount>;

} // namespace vk
