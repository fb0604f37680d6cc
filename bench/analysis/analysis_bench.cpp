// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Analysis of a 12-megapixel picture and of a 10-minute 44.1 kHz stereo sound,
// on one core. Both should take well under a second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/carrier_analysis.h"

namespace {

std::vector<std::uint8_t> NoisyBytes(std::size_t n, int period) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> noise(-3, 3);
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] =
            static_cast<std::uint8_t>(128 + 100 * std::sin(static_cast<double>(i % period) / 300.0) + noise(rng));
    }
    return bytes;
}

void BM_Picture12Megapixels(benchmark::State& state) {
    const std::size_t w = 4000, h = 3000;
    const auto pixels = NoisyBytes(w * h * 3, 12000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vk::analysis::AnalyseColourBytes(pixels, w, h, w * 3, 3));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(BM_Picture12Megapixels)->Unit(benchmark::kMillisecond);

void BM_Sound10Minutes(benchmark::State& state) {
    const std::size_t frames = 600 * 44100;
    const auto samples = NoisyBytes(frames * 4, 88200);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vk::analysis::AnalysePcm(samples, 2, 2));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BM_Sound10Minutes)->Unit(benchmark::kMillisecond);

} // namespace
