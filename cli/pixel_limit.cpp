// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/pixel_limit.h"

#include "platform/dib/geometry.h"
#include "shell/settings.h"

namespace vk::cli {

void ApplyPixelLimit(const Options& options, const Console& console) {
    std::optional<std::int64_t> pixels = options.maxPixels;
    if (!pixels) {
        pixels = console.settingsFile ? LoadPixelLimit(*console.settingsFile) : LoadPixelLimit();
    }
    dib::SetPixelLimit(pixels.value_or(dib::kDefaultPixelLimit));
}

} // namespace vk::cli
