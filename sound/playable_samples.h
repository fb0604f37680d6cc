// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the audio device is given to play: sounds of 8 or 16 bits in one or two
// channels go as they are; wider samples and more channels are played as 16-bit
// samples of the first two channels, made in a buffer of their own.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/wave_format.h"

namespace vk::sound {

struct PlayableSamples {
    std::array<std::uint8_t, WaveFormat::kSize> format{};
    std::vector<std::uint8_t> converted; // empty when the sound plays as it is
    bool asIs = true;
};

bool PlaysAsIs(const WaveFormat& format);

// The device's format for the sound, and the converted samples when it needs them.
PlayableSamples MakePlayable(const WaveFormat& format, std::span<const std::uint8_t> samples);

} // namespace vk::sound
