// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Packed device-independent bitmaps (the 40-byte information header, the colour
// table, then bottom-up rows padded to 4 bytes) to and from Qt images, for painting
// and for the clipboard. Every field of the packed block is checked against its size
// before a pixel is touched.

#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace vk {

// A null image when the block is not an uncompressed 1-, 4-, 8- or 24-bit picture
// that fits in its bytes.
QImage ImageFromPackedDib(std::span<const std::uint8_t> dib);

// An 8-bit picture keeps its colour table (8 bits with as many entries as the image
// has colours); every other image becomes 24 bits per pixel, alpha dropped.
// Empty when the image is null.
std::vector<std::uint8_t> PackedDibFromImage(const QImage& image);

} // namespace vk
