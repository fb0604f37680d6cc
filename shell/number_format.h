// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decimal numbers with a comma before each group of three digits: 1,000,000.

#include <cstdint>
#include <string>

namespace vk {

std::string GroupDigits(std::int64_t value);

} // namespace vk
