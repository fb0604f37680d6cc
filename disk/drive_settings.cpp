// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/drive_settings.h"

namespace vk::disk {
namespace {

constexpr const char* kDrives = "Drives";

const char* Key(int drive) {
    return drive == 0 ? "A" : "B";
}

} // namespace

DriveMap LoadDriveMap(const ProfileDocument& settings) {
    DriveMap map;
    for (int drive = 0; drive < kDriveCount; ++drive) {
        map[static_cast<std::size_t>(drive)] =
            MappingFromSetting(drive, settings.GetString(kDrives, Key(drive), "", 4096));
    }
    return map;
}

void StoreDriveMapping(ProfileDocument& settings, int drive, const DriveMapping& mapping) {
    settings.WriteString(kDrives, Key(drive), mapping.path.string());
}

} // namespace vk::disk
