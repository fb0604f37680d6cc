// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sound in memory: the format block, the samples (one copy: the sound as read
// until a hide, then the altered sound), what the windowed program needs to give
// back the sound as read, the flags the menus follow, and what the file held around
// the samples so that a save keeps it.

#include <cstdint>
#include <string>
#include <vector>

#include "sound/low_bits_record.h"
#include "sound/sound_container.h"
#include "sound/wave_format.h"

namespace vk::sound {

struct SoundStore {
    WaveFormat format;
    std::uint32_t dataLength = 0;
    std::vector<std::uint8_t> samples; // what Save writes, Play plays and Reveal reads
    // The lowest bits of the sound as read, taken before the first hide changes the
    // samples: empty while the samples are the sound as read.
    LowBitsRecord original;
    std::string fileTitle;
    bool hasHiddenFile = false;
    bool soundLoaded = false;
    bool alteredSaved = false;

    SoundContainer container = SoundContainer::Wav;
    PcmFrame frame;       // WAV, AIFF and AU
    FlacMetadataPtr flac; // FLAC

    // The command line hides once into the samples as read and has nothing to compare
    // or play: it keeps no record of the original, and a hide it stops leaves the
    // samples part written. Set before reading.
    bool singleCopy = false;
    const std::vector<std::uint8_t>& currentSamples() const noexcept { return samples; }

    bool hasSamples() const noexcept { return !samples.empty(); }

    // True while the samples are the sound as read; false once a hide started (a
    // stopped one too, which left them as read).
    bool samplesAreOriginal() const noexcept { return original.empty(); }
    // How far unit `index` (all channels counted) is from the sound as read: -1, 0, +1.
    int movedFromOriginal(std::size_t index) const noexcept {
        return original.Moved(samples, format.sampleUnit(), index);
    }
    // The sound as read, in a copy of its own. Throws std::bad_alloc.
    std::vector<std::uint8_t> originalCopy() const {
        std::vector<std::uint8_t> copy = samples;
        original.Restore(copy, format.sampleUnit());
        return copy;
    }

    // Gives up the sound: the samples, the record, what surrounded them, and the hide flags.
    void release() {
        std::vector<std::uint8_t>().swap(samples);
        original.clear();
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
