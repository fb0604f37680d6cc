// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Distinct colours of a 24-bit picture, counted up to a bound.

#include <optional>
#include <string>

#include "platform/dib/picture.h"

namespace vk::quantize {

inline constexpr int kCountLimit = 2000;

// The number of distinct colours, at most kCountLimit (meaning "that many or
// more"); -1 when the table cannot be allocated.
int CountColours(const dib::Picture& truecolour);

// How a count is shown: ">=2000", "too many" for -1, else the number.
std::string CountText(int count);

} // namespace vk::quantize
