// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// EncryptBuffer over 1 MB in every cipher and mode.

#include "protect/block_chaining.h"
#include "protect/key_material.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Both arguments are cast straight to the enums with no range check, so the value lists in the
// registration must stay in step with the enumerators.
void BM_EncryptBuffer(benchmark::State& state) {
    const auto algorithm = static_cast<vk::CipherAlgorithm>(state.range(0));
    const auto mode = static_cast<vk::ChainMode>(state.range(1));
    state.SetLabel(std::string(vk::AlgorithmLabel(algorithm)) + "/" + std::string(vk::ModeLabel(mode)));
    vk::KeyMaterial keys;
    keys.setEncryptionActive(true);
    keys.DeriveKeys({.algorithm = algorithm, .mode = mode}, "benchmark passphrase");
    // Derivation and cipher setup run once, ahead of the loop, so their cost stays out of the
    // timing.
    if (!keys.SetupCipher(false)) {
        state.SkipWithError("no key");
        return;
    }
    std::vector<std::uint8_t> buffer(1 << 20, 0x5a);
    for (auto _ : state) {
        vk::EncryptBuffer(keys, buffer);
        // Makes the compiler treat memory as observed, so writes to a buffer that is never read
        // here cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(buffer.size()));
    keys.ClearKeys();
}
// Five algorithms by five modes gives 25 separate runs.
BENCHMARK(BM_EncryptBuffer)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}})->Unit(benchmark::kMillisecond);

} // namespace
