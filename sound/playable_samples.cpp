// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/playable_samples.h"

#include <algorithm>

namespace vk::sound {

// Chooses between handing a sound to the device untouched and building 16-bit samples from its
// first two channels. MakePlayable asks PlaysAsIs first, so its frame loop runs only for sounds
// that fail that test.
bool PlaysAsIs(const WaveFormat& format) {
    return format.channels() >= 1 && format.channels() <= 2 && format.bitsPerSample() >= 1 &&
           format.bitsPerSample() <= 16;
}

PlayableSamples MakePlayable(const WaveFormat& format, std::span<const std::uint8_t> samples) {
    PlayableSamples out;
    if (PlaysAsIs(format)) {
        out.format = format.raw();
        return out;
    }
    const std::uint32_t unit = format.sampleUnit();
    const std::uint32_t channels = std::min<std::uint32_t>(format.channels(), 2);
    // The division drops a partial last frame, so the loop reads whole frames only.
    const std::size_t frames = samples.size() / format.frameSize();
    out.asIs = false;
    out.format = WaveFormat::Pcm(static_cast<std::uint16_t>(channels), format.sampleRate(), 16).raw();
    // Sized exactly for the unchecked writes through `to`: 100 stereo frames need 400 bytes.
    out.converted.resize(frames * channels * 2);
    std::uint8_t* to = out.converted.data();
    for (std::size_t k = 0; k < frames; ++k) {
        const std::uint8_t* frame = samples.data() + k * format.frameSize();
        for (std::uint32_t c = 0; c < channels; ++c) {
            const std::uint8_t* s = frame + c * unit;
            // 8-bit 0x80, the midpoint, becomes 0x0000 and 0xFF becomes 0x7F00; wider samples are
            // truncated, not rounded.
            if (unit == 1) {
                // Unsigned 8-bit to signed 16-bit.
                *to++ = 0;
                *to++ = static_cast<std::uint8_t>(s[0] ^ 0x80);
            } else {
                // The two most significant bytes of a little-endian sample.
                *to++ = s[unit - 2];
                *to++ = s[unit - 1];
            }
        }
    }
    return out;
}

} // namespace vk::sound
