// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The nearest of some known words to a mistyped one, for "did you mean" hints.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vk::cli {

// The candidate closest to `typed` by edit distance (a swap of two neighbours
// counts as one edit), when it is close enough to be what was meant.
std::optional<std::string> NearestWord(std::string_view typed, std::span<const std::string> candidates);

} // namespace vk::cli
