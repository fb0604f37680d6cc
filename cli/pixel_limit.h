// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The most pixels a picture may have in this run: --max-pixels, else the settings
// file's [Image] MaxPixels, else the picture services' default.

#include "cli/console.h"
#include "cli/options.h"

namespace vk::cli {

void ApplyPixelLimit(const Options& options, const Console& console);

} // namespace vk::cli
