// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/drive_settings.h"

#include <charconv>
#include <string>

namespace vk::disk {
namespace {

constexpr const char* kDrives = "Drives";

const char* Key(int drive) {
    return drive == 0 ? "A" : "B";
}

const char* PartitionKey(int drive) {
    return drive == 0 ? "APartition" : "BPartition";
}

unsigned PartitionFromSetting(const std::string& value) {
    unsigned partition = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), partition);
    return error == std::errc{} && end == value.data() + value.size() ? partition : 0;
}

} // namespace

DriveMap LoadDriveMap(const ProfileDocument& settings) {
    DriveMap map;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        map[static_cast<std::size_t>(drive)] =
            MappingFromSetting(drive, settings.GetString(kDrives, Key(drive), "", 4096));
        map[static_cast<std::size_t>(drive)].partition =
            PartitionFromSetting(settings.GetString(kDrives, PartitionKey(drive), ""));
    }
    return map;
}

void StoreDriveMapping(ProfileDocument& settings, int drive, const DriveMapping& mapping) {
    settings.WriteString(kDrives, Key(drive), mapping.path.string());
    // A file that never had a partition chosen keeps its old shape.
    if (mapping.partition != 0 || !settings.GetString(kDrives, PartitionKey(drive), "").empty()) {
        settings.WriteString(kDrives, PartitionKey(drive), std::to_string(mapping.partition));
    }
}

} // namespace vk::disk
