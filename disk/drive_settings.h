// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The [Drives] section of the settings file: keys A and B name the device or image file each
// drive maps to; a missing or empty key means the default. APartition and BPartition name the
// partition of a partitioned medium; missing (as in files written before partitions could be
// chosen) or unreadable means 0, the first FAT partition.

#include "platform/profile_file.h"
#include "platform/sectors/drive_map.h"

namespace vk::disk {

DriveMap LoadDriveMap(const ProfileDocument& settings);
// Writes the path and partition of one drive.
void StoreDriveMapping(ProfileDocument& settings, int drive, const DriveMapping& mapping);

} // namespace vk::disk
