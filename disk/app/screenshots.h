// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Pictures of the disk program for people to look at: the main window before and after a hide
// and a fill, each menu, and each dialog, saved as PNG files into a folder.

#include <QString>

namespace vk::disk {

bool SaveDiskScreenshots(const QString& folder);

} // namespace vk::disk
