// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/dib/palette.h"

#include <new>

namespace vk::dib {

namespace {

// 6 levels per channel (216 colours) and 40 greys between them: an even spread
// for painting pictures that have no table of their own.
Palette SpreadPalette() {
    Palette palette;
    palette.entries.reserve(256);
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                palette.entries.push_back(RgbQuad{static_cast<std::uint8_t>(b * 51), static_cast<std::uint8_t>(g * 51),
                                                  static_cast<std::uint8_t>(r * 51), 0});
            }
        }
    }
    for (int i = 1; palette.entries.size() < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i * 255 / 41);
        palette.entries.push_back(RgbQuad{level, level, level, 0});
    }
    return palette;
}

} // namespace

std::optional<Palette> PaletteFromPicture(const Picture& picture) {
    try {
        const int size = picture.colourTableSize();
        if (size == 0) {
            return SpreadPalette();
        }
        Palette palette;
        palette.entries.reserve(static_cast<std::size_t>(size));
        for (int i = 0; i < size; ++i) {
            palette.entries.push_back(picture.colour(i));
        }
        return palette;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace vk::dib
