// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Logical palettes made from pictures, for painting. A picture with a colour
// table gives its table; a 24-bit picture gives a fixed spread of 256 colours.

#include <optional>
#include <vector>

#include "platform/dib/picture.h"

namespace vk::dib {

struct Palette {
    std::vector<RgbQuad> entries; // at most 256
};

// Empty only when memory is short.
std::optional<Palette> PaletteFromPicture(const Picture& picture);

} // namespace vk::dib
