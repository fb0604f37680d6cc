// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/settings.h"

#include "platform/profile_file.h"

#include <charconv>
#include <string>

namespace vk {

// Reads the pixel limit from the settings file and accepts it only if the whole text is one
// positive number.
std::optional<std::int64_t> LoadPixelLimit(const std::filesystem::path& file) {
    const std::string text = ProfileFile(file).Read().GetString("Image", "MaxPixels", "", 32);
    std::int64_t pixels = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pixels);
    // from_chars stops at the first character that does not fit, so "5000x" is refused, as are "0"
    // and a number too large for 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || pixels < 1) {
        return std::nullopt;
    }
    return pixels;
}

std::optional<std::int64_t> LoadPixelLimit() {
    return LoadPixelLimit(SettingsFilePath());
}

} // namespace vk
