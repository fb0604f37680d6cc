// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The display-colour warnings. They concern displays that show a palette of at most
// 256 colours; a true-colour display (every display Qt drives on today's desktops)
// has none, and then neither warning appears.

#include <optional>

namespace vk::image {

struct DisplayDepth {
    int bitsPerPixel = 24;

    // Colours the display can show at once, or nothing when it is true-colour.
    std::optional<int> paletteColours() const {
        if (bitsPerPixel >= 1 && bitsPerPixel <= 8) {
            return 1 << bitsPerPixel;
        }
        return std::nullopt;
    }
};

// The start-up question (string 24) is asked with this count when it has a value.
inline std::optional<int> StartupColourWarning(DisplayDepth display) {
    const auto colours = display.paletteColours();
    if (colours && *colours < 256) {
        return colours;
    }
    return std::nullopt;
}

// "DON'T PANIC ..." is drawn over the picture when the display's palette cannot hold
// the picture's colours: a 24-bit picture (no table), or a table larger than the palette.
inline bool PaletteWarningNeeded(DisplayDepth display, int pictureTableSize) {
    const auto colours = display.paletteColours();
    return colours && (pictureTableSize == 0 || pictureTableSize > *colours);
}

inline constexpr const char* kPaletteWarningText =
    "DON'T PANIC: screen cannot display all BMP colours, image colours may appear malformed";

} // namespace vk::image
