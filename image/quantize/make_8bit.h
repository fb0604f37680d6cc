// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Turns a 24-bit picture of at most 256 colours into an 8-bit picture whose
// colour table holds exactly those colours, handed out from index 255 down.

#include <optional>

#include "platform/dib/picture.h"

namespace vk::quantize {

// Empty when memory is short or the picture has more than 256 colours (the
// table could not hold them; the reduction never hands such a picture over).
std::optional<dib::Picture> Make8BitPicture(const dib::Picture& truecolour);

} // namespace vk::quantize
