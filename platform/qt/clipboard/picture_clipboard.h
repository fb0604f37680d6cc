// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The desktop clipboard as the image program uses it: pictures go on it as an image
// any other program can paste, and come off it as a packed DIB.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vk {

class PictureClipboard {
public:
    // Whether the clipboard holds something that decodes as a picture. Cheap enough
    // to ask each time a menu opens: it asks the clipboard for its formats only.
    static bool offersPicture();

    // Replaces the clipboard's contents with the picture. False when the block is
    // not a picture.
    static bool putPicture(std::span<const std::uint8_t> packedDib);

    // A new packed DIB made from the clipboard's picture, or nothing when it holds none.
    static std::optional<std::vector<std::uint8_t>> takePicture();
};

} // namespace vk
