// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Hide and reveal in 24-bit pictures of 2000 x 1500 and 2000 x 2000 pixels at
// 10, 50 and 90 per cent of their capacity, without encryption and under IDEA.

#include <random>

#include <benchmark/benchmark.h>

#include "image/capacity.h"
#include "image/embedding.h"
#include "image/hide_in_picture.h"
#include "protect/key_material.h"
#include "protect/payload.h"

namespace {

// Times hiding a random file in a random 24-bit picture and getting it back. The picture and the
// file come from fixed seeds, and the file's length is fitted to a percentage of the picture's
// capacity. That fit depends on the keys, so SetKeys has to run before FileFor. Inside the loops
// the keys are set again on each pass, which makes key derivation part of the measured time when
// encryption is on.
vk::dib::Picture Noise(std::int32_t width, std::int32_t height) {
    auto picture = vk::dib::Picture::Create(width, height, 24, 0);
    std::mt19937 random(1);
    for (auto& byte : picture->pixels()) {
        byte = static_cast<std::uint8_t>(random());
    }
    return std::move(*picture);
}

std::vector<std::uint8_t> FileFor(const vk::dib::Picture& picture, int percent, const vk::KeyMaterial& keys) {
    const std::uint32_t capacity = vk::image::HiddenCapacity(picture.width() - 1, picture.height() - 1);
    // The largest file whose padded payload is the given share of the capacity.
    std::int64_t length = static_cast<std::int64_t>(capacity) * percent / 100 - 8;
    // The starting length is an estimate, because padding can lengthen the payload beyond it.
    // Stepping down one byte at a time finds the longest length, from the estimate down, that
    // still fits the share.
    while (vk::PaddedLength(keys, length, vk::PaddingRule::Blocks) >
           capacity * static_cast<std::int64_t>(percent) / 100) {
        --length;
    }
    std::vector<std::uint8_t> file(static_cast<std::size_t>(length));
    // A seed other than the picture's, so the file does not repeat the picture's bytes.
    std::mt19937 random(2);
    for (auto& byte : file) {
        byte = static_cast<std::uint8_t>(random());
    }
    return file;
}

void SetKeys(vk::KeyMaterial& keys, bool encrypt) {
    keys.setEncryptionActive(encrypt);
    // Without encryption no key is derived, so the passphrase plays no part in the plain runs.
    if (encrypt) {
        keys.DeriveKeys(vk::CipherSettings{}, "benchmark passphrase");
    }
}

void BM_Hide(benchmark::State& state) {
    const auto picture = Noise(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    vk::KeyMaterial keys;
    SetKeys(keys, state.range(3) != 0);
    const auto file = FileFor(picture, static_cast<int>(state.range(2)), keys);
    for (auto _ : state) {
        SetKeys(keys, state.range(3) != 0);
        // The result is a separate picture and the source is const, so each pass hides in the same
        // unaltered pixels.
        auto altered = vk::image::HideInPicture(picture, file, keys, {});
        if (!altered) {
            state.SkipWithError("hide failed");
            return;
        }
        benchmark::DoNotOptimize(altered->pixels().data());
    }
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_Reveal(benchmark::State& state) {
    const auto picture = Noise(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    vk::KeyMaterial keys;
    const bool encrypt = state.range(3) != 0;
    SetKeys(keys, encrypt);
    const auto file = FileFor(picture, static_cast<int>(state.range(2)), keys);
    // Done once, untimed; the loop only reads from the result.
    auto altered = vk::image::HideInPicture(picture, file, keys, {});
    if (!altered) {
        state.SkipWithError("hide failed");
        return;
    }
    for (auto _ : state) {
        SetKeys(keys, encrypt);
        // The order matters: keys, then cipher, then the hidden length, then the payload, which
        // can't be extracted without the length.
        keys.SetupCipher(true);
        const auto length = vk::image::ReadHiddenLength(*altered, keys);
        auto payload = vk::image::ExtractPayload(*altered, *length, keys, {});
        // Clearing the keys at the end of a pass is why SetKeys must run again at the start of the
        // next.
        keys.ClearKeys();
        // The payload carries at least 8 bytes besides the file, so anything shorter than file
        // size + 8 counts as a failure.
        if (!payload || payload->size() < file.size() + 8) {
            state.SkipWithError("reveal failed");
            return;
        }
        benchmark::DoNotOptimize(payload->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "pct", "idea"});
    // For each of the two sizes there are three plain runs and one encrypted run at 50 per cent,
    // so each benchmark registers eight runs.
    for (const auto& [w, h] : {std::pair{2000, 1500}, std::pair{2000, 2000}}) {
        for (int percent : {10, 50, 90}) {
            b->Args({w, h, percent, 0});
        }
        b->Args({w, h, 50, 1});
    }
    // Rates are based on elapsed time, not on the CPU time of the calling thread, so work done on
    // other threads is accounted for.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Hide)->Apply(Sizes);
BENCHMARK(BM_Reveal)->Apply(Sizes);

} // namespace
