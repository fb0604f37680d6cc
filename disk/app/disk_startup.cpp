// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "disk/app/disk_startup.h"

#include <QFileInfo>

#include "disk/app/disk_main_window.h"

namespace vk::disk {

std::unique_ptr<DiskMainWindow> StartDiskProgram(const std::filesystem::path& settingsFile,
                                                 const std::optional<QString>& image) {
    auto window = std::make_unique<DiskMainWindow>(settingsFile);
    if (image) {
        // Only the mapping in use changes; the drive dialog writes to the settings only
        // what the user changes there.
        const std::string path = QFileInfo(*image).absoluteFilePath().toStdString();
        window->drives().setMapping(0, DriveMapping{path, false});
    }
    return window;
}

} // namespace vk::disk
