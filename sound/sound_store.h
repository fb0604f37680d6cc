// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sound in memory: the format block, the original samples as read and the
// altered copy that receives the hidden file, with the flags the menus follow, and
// what the file held around the samples so that a save keeps it.

#include <cstdint>
#include <string>
#include <vector>

#include "sound/sound_container.h"
#include "sound/wave_format.h"

namespace vk::sound {

struct SoundStore {
    WaveFormat format;
    std::uint32_t dataLength = 0;
    std::vector<std::uint8_t> originalSamples; // never changed after reading
    std::vector<std::uint8_t> alteredSamples;  // what Save writes and Play plays
    std::string fileTitle;
    bool hasHiddenFile = false;
    bool soundLoaded = false;
    bool alteredSaved = false;

    SoundContainer container = SoundContainer::Wav;
    PcmFrame frame;       // WAV, AIFF and AU
    FlacMetadataPtr flac; // FLAC

    // The command line keeps one copy of the samples: it hides into the samples as read
    // and has nothing to compare or play, so alteredSamples stays empty. Set before
    // reading; the windowed program keeps both copies.
    bool singleCopy = false;
    std::vector<std::uint8_t>& samplesToAlter() noexcept { return singleCopy ? originalSamples : alteredSamples; }
    const std::vector<std::uint8_t>& currentSamples() const noexcept {
        return singleCopy ? originalSamples : alteredSamples;
    }

    bool hasSamples() const noexcept { return !originalSamples.empty(); }

    // Gives up the sound: both sample blocks, what surrounded them, and the hide flags.
    void release() {
        std::vector<std::uint8_t>().swap(originalSamples);
        std::vector<std::uint8_t>().swap(alteredSamples);
        dataLength = 0;
        hasHiddenFile = false;
        alteredSaved = false;
        container = SoundContainer::Wav;
        frame = PcmFrame{};
        flac.reset();
    }

    // Sample units, all channels counted (N).
    std::uint32_t unitCount() const noexcept { return dataLength / format.sampleUnit(); }
    // Sample frames (F).
    std::uint32_t frameCount() const noexcept { return dataLength / format.frameSize(); }
};

} // namespace vk::sound
