// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// `vkimage --screenshots DIR`: the main window with a picture, each menu open and
// each dialog the program shows, as PNG files, so a person can look at them.

#include <QString>

namespace vk::image {

class ImageMainWindow;

// False when a picture could not be written.
bool TakeScreenshots(ImageMainWindow& window, const QString& directory);

} // namespace vk::image
