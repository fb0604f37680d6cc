// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ciphers/trell/trell.h"
#include "ciphers/zolt/zolt.h"
#include "tests/crosscheck/reference_trell.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Measures how long key setup takes for the Trell and Zolt ciphers, and how fast they turn blocks.
// The cipher functions take no context object, so a key set by SET_TRELL_KEY or ZOLT_INITSBOXES
// stays in force for the block calls that follow; the throughput benchmarks therefore set it once,
// before RunBlocks starts the timed loop. RunBlocks drives whichever block function it is given
// over one buffer. The test keys are computed, not random, so that runs can be compared.
std::vector<std::uint8_t> Key(std::size_t length) {
    std::vector<std::uint8_t> key(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The cast keeps the low eight bits: index 8 gives 255, and index 9 gives 286, stored as
        // 30. Since 31 is odd, no byte value repeats within 256 positions.
        key[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    return key;
}

// Arguments: key bytes, rounds, with decryption tables.
void BM_TrellKeySetup(benchmark::State& state) {
    const auto key = Key(static_cast<std::size_t>(state.range(0)));
    const auto rounds = static_cast<std::uint16_t>(state.range(1));
    const auto withInverse = static_cast<std::int16_t>(state.range(2));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SET_TRELL_KEY(key.data(), static_cast<std::uint16_t>(key.size()), rounds, withInverse));
    }
    // Runs once after the loop, so its cost stays out of the setup time.
    TRELL_DONE();
}
BENCHMARK(BM_TrellKeySetup)->Args({64, 15, 0})->Args({64, 15, 1})->Args({16, 15, 1})->Unit(benchmark::kMicrosecond);

void BM_TrellKeySetupLinearScan(benchmark::State& state) {
    const auto key = Key(64);
    for (auto _ : state) {
        // Construction and destruction both fall inside the timed loop; passing on the table
        // pointer keeps the work from being optimised away.
        vk::crosscheck::ReferenceTrell reference(key, 15);
        benchmark::DoNotOptimize(reference.tables().data());
    }
}
BENCHMARK(BM_TrellKeySetupLinearScan)->Unit(benchmark::kMicrosecond);

constexpr std::size_t kBufferBytes = 64 * 1024;

// The transform is a template argument, so each instantiation has a fixed callee and needs no
// run-time function pointer.
template <void (*Transform)(const std::uint8_t*, std::uint8_t*)>
void RunBlocks(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(kBufferBytes, 0x5A);
    for (auto _ : state) {
        for (std::size_t at = 0; at < buffer.size(); at += 16) {
            // Works in place, so each pass transforms the output of the pass before. 65536 / 16
            // makes 4096 whole blocks with none left over.
            Transform(buffer.data() + at, buffer.data() + at);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void BM_TrellEncrypt(benchmark::State& state) {
    const auto key = Key(16);
    SET_TRELL_KEY(key.data(), 16, 15, 1);
    RunBlocks<TRELL_ENCRYPT_BLOCK>(state);
    TRELL_DONE();
}
BENCHMARK(BM_TrellEncrypt);

void BM_TrellDecrypt(benchmark::State& state) {
    const auto key = Key(16);
    // The last argument asks for decryption tables as well, as the loop below decrypts.
    SET_TRELL_KEY(key.data(), 16, 15, 1);
    RunBlocks<TRELL_DECRYPT_BLOCK>(state);
    TRELL_DONE();
}
BENCHMARK(BM_TrellDecrypt);

void BM_ZoltKeySetup(benchmark::State& state) {
    for (auto _ : state) {
        ZOLT_INITSBOXES("a passphrase of some length");
    }
}
BENCHMARK(BM_ZoltKeySetup)->Unit(benchmark::kMicrosecond);

void BM_ZoltEncrypt(benchmark::State& state) {
    ZOLT_INITSBOXES("a passphrase of some length");
    RunBlocks<ZOLT_ENCRYPT>(state);
}
BENCHMARK(BM_ZoltEncrypt);

void BM_ZoltDecrypt(benchmark::State& state) {
    ZOLT_INITSBOXES("a passphrase of some length");
    RunBlocks<ZOLT_DECRYPT>(state);
}
BENCHMARK(BM_ZoltDecrypt);

} // namespace

BENCHMARK_MAIN();
