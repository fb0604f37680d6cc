// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/sectors/drive_map.h"

#include <cstdlib>
#include <system_error>

namespace vk {
namespace {

std::filesystem::path DataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return xdg;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share";
    }
    return std::filesystem::temp_directory_path();
}

bool PathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

std::filesystem::path DefaultDevicePath(int drive) {
    return drive == 0 ? "/dev/fd0" : "/dev/fd1";
}

std::filesystem::path DefaultImagePath(int drive) {
    return DataHome() / "veilkit" / (drive == 0 ? "drive-a.img" : "drive-b.img");
}

DriveMapping DefaultDriveMapping(int drive, const std::function<bool(const std::filesystem::path&)>& exists) {
    const std::filesystem::path device = DefaultDevicePath(drive);
    if (exists ? exists(device) : PathExists(device)) {
        return {device, false};
    }
    return {DefaultImagePath(drive), true};
}

DriveMapping MappingFromSetting(int drive, std::string_view value,
                                const std::function<bool(const std::filesystem::path&)>& exists) {
    if (value.empty()) {
        return DefaultDriveMapping(drive, exists);
    }
    const std::filesystem::path path{std::string(value)};
    return {path, path == DefaultImagePath(drive)};
}

} // namespace vk
