// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Section "Embedding" of the shared settings file. Key "Matching": "Yes" hides
// by moving each value that must change by one, up or down at random, instead of
// overwriting its lowest bit; anything else, or no key, overwrites. Either way the
// hidden file reveals the same; matching only leaves less for analysis to find.

// Implemented in shell/settings/ (target vk_settings).

#include <filesystem>

#include "protect/lowest_bit.h"

namespace vk {

BitChange LoadBitChange(const std::filesystem::path& file);
bool SaveBitChange(const std::filesystem::path& file, BitChange change);

// The same on the shared file, SettingsFilePath().
BitChange LoadBitChange();
bool SaveBitChange(BitChange change);

} // namespace vk
