// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The Detectability dialog's figures for the sound program: the original sound,
// the altered one after a hide, and trial hides of random bits into the original.

#include <optional>

#include "analysis/detectability.h"
#include "sound/sound_store.h"

namespace vk::sound {

// Nothing when no sound is loaded. Throws std::bad_alloc (the trials work on copies).
std::optional<analysis::DetectabilityReport> SoundDetectabilityReport(const SoundStore& store, BitChange change);

} // namespace vk::sound
