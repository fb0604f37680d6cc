// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/sound_embedding.h"

#include <array>
#include <new>
#include <vector>

#include "protect/block_chaining.h"
#include "protect/key_material.h"
#include "protect/payload.h"
#include "protect/position_generator.h"
#include "sound/sample_bits.h"
#include "sound/sound_strings.h"

namespace vk::sound {
namespace {

constexpr std::size_t kHeaderBytes = 16;

void Report(const PercentReport& progress, int percent) {
    if (progress) {
        progress(percent);
    }
}

} // namespace

Status<SoundError> CheckHideSize(const SoundStore& store, const KeyMaterial& keys, std::int64_t fileLength) {
    if (PaddedLength(keys, fileLength, PaddingRule::Blocks) > HiddenCapacity(store)) {
        return Fail(SoundError::TooLarge);
    }
    if (fileLength <= 16) {
        return Fail(SoundError::TooSmall);
    }
    return Done{};
}

Status<SoundError> HideInSound(SoundStore& store, KeyMaterial& keys, std::span<const std::uint8_t> file,
                               const PercentReport& progress, BitChange change, const CancelCheck& cancelRequested) {
    if (auto size = CheckHideSize(store, keys, static_cast<std::int64_t>(file.size())); !size) {
        return size;
    }
    SecureBytes payload;
    // Every hide starts again from the original sound, in a copy of its own until it is
    // complete (one copy: the samples as read, the only hide).
    std::vector<std::uint8_t> fresh;
    try {
        payload = BuildPayload(keys, file, PaddingRule::Blocks);
        if (!store.singleCopy) {
            fresh = store.originalSamples;
        }
    } catch (const std::bad_alloc&) {
        return Fail(SoundError::OutOfMemory);
    }
    if (payload.empty()) {
        return Fail(SoundError::OutOfMemory);
    }
    PositionGenerator generator;
    if (!generator.Open(CarrierPositions(HiddenCapacity(store)), keys)) {
        return Fail(SoundError::OutOfMemory);
    }
    std::vector<std::uint8_t>& samples = store.singleCopy ? store.originalSamples : fresh;
    const bool complete = SpreadBits(
        samples, store.format.sampleUnit(), payload, generator,
        [&](int percent) {
            Report(progress, percent);
            return !(cancelRequested && cancelRequested());
        },
        change, SliceThreadsFor(8 * payload.size()));
    generator.Close();
    if (!complete) {
        return Fail(SoundError::Cancelled);
    }
    if (!store.singleCopy) {
        store.alteredSamples.swap(fresh);
    }
    return Done{};
}

Result<std::int32_t, SoundError> ReadHiddenLength(const SoundStore& store, const KeyMaterial& keys) {
    PositionGenerator generator;
    if (!generator.Open(CarrierPositions(HiddenCapacity(store)), keys)) {
        return Fail(SoundError::OutOfMemory);
    }
    std::array<std::uint8_t, kHeaderBytes> header{};
    GatherBits(store.currentSamples(), store.format.sampleUnit(), header, generator, [](int) {});
    generator.Close();
    DecryptBuffer(keys, header);
    const std::int32_t length = PayloadLength(header);
    SecureWipe(header.data(), header.size());
    return length;
}

Result<std::int32_t, SoundError> FindHiddenLength(const SoundStore& store, const KeyMaterial& keys) {
    const std::int32_t capacity = HiddenCapacity(store);
    if (!store.hasSamples() || capacity < static_cast<std::int32_t>(kHeaderBytes)) {
        return Fail(SoundError::NoHiddenFile);
    }
    auto length = ReadHiddenLength(store, keys);
    if (!length) {
        return length;
    }
    if (*length <= 0 || PaddedLength(keys, *length, PaddingRule::Blocks) > capacity) {
        return Fail(SoundError::NoHiddenFile);
    }
    return length;
}

Result<SecureBytes, SoundError> ExtractPayload(const SoundStore& store, const KeyMaterial& keys, std::int32_t length,
                                               const PercentReport& progress) {
    const std::int64_t padded = PaddedLength(keys, length, PaddingRule::Blocks);
    if (padded <= 0 || padded > HiddenCapacity(store)) {
        return Fail(SoundError::NoHiddenFile);
    }
    SecureBytes payload;
    try {
        payload.resize(static_cast<std::size_t>(padded));
    } catch (const std::bad_alloc&) {
        return Fail(SoundError::OutOfMemory);
    }
    PositionGenerator generator;
    if (!generator.Open(CarrierPositions(HiddenCapacity(store)), keys)) {
        return Fail(SoundError::OutOfMemory);
    }
    GatherBits(
        store.currentSamples(), store.format.sampleUnit(), payload, generator,
        [&](int percent) { Report(progress, percent); }, SliceThreadsFor(8 * payload.size()));
    generator.Close();
    DecryptBuffer(keys, payload);
    return payload;
}

} // namespace vk::sound
