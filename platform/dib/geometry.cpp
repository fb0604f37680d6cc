// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/dib/geometry.h"

#include <algorithm>
#include <atomic>

namespace vk::dib {

namespace {

std::atomic<std::int64_t> g_pixelLimit{kDefaultPixelLimit};

} // namespace

std::int64_t PixelLimit() noexcept {
    return g_pixelLimit.load(std::memory_order_relaxed);
}

void SetPixelLimit(std::int64_t pixels) noexcept {
    g_pixelLimit.store(std::clamp<std::int64_t>(pixels, 1, kMaxPixels), std::memory_order_relaxed);
}

} // namespace vk::dib
