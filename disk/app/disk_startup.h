// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The disk program's start-up: the window over the settings file, with the image named
// on the command line as drive A for this run (the settings keep their own drive A).

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

namespace vk::disk {

class DiskMainWindow;

std::unique_ptr<DiskMainWindow> StartDiskProgram(const std::filesystem::path& settingsFile,
                                                 const std::optional<QString>& image = std::nullopt);

} // namespace vk::disk
