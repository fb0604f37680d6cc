// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/sound_detectability.h"

#include <span>
#include <vector>

#include "sound/sample_bits.h"

namespace vk::sound {

// Fills the report in two passes: trial hides on the sound as read give the original's figures and
// the unnoticed size, then the present samples are analysed if they hold a hidden file. The store
// is only read.
std::optional<analysis::DetectabilityReport> SoundDetectabilityReport(const SoundStore& store, BitChange change) {
    if (!store.hasSamples()) {
        return std::nullopt;
    }
    const int bytes = static_cast<int>(store.format.sampleUnit());
    const int channels = store.format.channels();
    // Trials hide into the sound as read, made again from the samples after a hide.
    std::vector<std::uint8_t> original;
    if (!store.samplesAreOriginal()) {
        original = store.originalCopy();
    }
    const analysis::Detectability trial = analysis::SoundDetectability(
        store.samplesAreOriginal() ? std::span<const std::uint8_t>(store.samples) : original, bytes, channels, change);
    // The trials are over, so the copy's memory is freed before the second analysis; clear() would
    // keep it allocated.
    std::vector<std::uint8_t>().swap(original);
    analysis::DetectabilityReport report;
    report.original = trial.clean;
    report.judged = trial.clean.headline().has_value();
    report.change = change;
    // Takes 8 bytes more off the capacity: 8000 units give 992, then 984. Below 136 units nothing
    // is left, and the test keeps a negative value from becoming a huge unsigned one.
    const std::int32_t capacity = HiddenCapacity(store) - 8;
    report.unnoticedBytes = analysis::UnnoticedBytes(trial.unnoticedShare, store.unitCount(),
                                                     capacity > 0 ? static_cast<std::uint64_t>(capacity) : 0);
    if (store.hasHiddenFile) {
        report.altered = analysis::AnalysePcm(store.samples, bytes, channels);
    }
    return report;
}

} // namespace vk::sound
