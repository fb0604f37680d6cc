// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Positions per second of the keyed generator, beside a straightforward version
// (one library digest per four words, a byte map) that hands out the same sequence.

#include "protect/crypto_library.h"
#include "protect/digest.h"
#include "protect/md5_counter.h"
#include "protect/position_generator.h"

#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The sequence as the format defines it, with nothing done for speed.
class StraightforwardGenerator {
public:
    StraightforwardGenerator(std::uint32_t n, const std::array<std::uint8_t, 16>& seed)
        : m_n(n), m_map(n, 0), m_counter(seed) {}

    // Draws a word modulo N and rejects positions already handed out. It ends only while a
    // position is free, so a generator serves at most N calls, and N must not be zero. Redraws
    // grow as the map fills: with 90 per cent taken, about ten words go into one position.
    std::uint32_t Next() {
        for (;;) {
            const std::uint32_t r = word() % m_n;
            if (m_map[r] == 0) {
                m_map[r] = 1;
                return r;
            }
        }
    }

private:
    // Hands out each 16-byte digest as four little-endian words and computes the next digest once
    // all four are used.
    std::uint32_t word() {
        // The index starts at 4, so the first call hashes at once. The counter is stepped before
        // hashing, so the digest of the bare seed is never part of the sequence.
        if (m_index == 4) {
            for (int w = 0; w < 4; ++w) {
                std::uint32_t c = 0;
                for (int k = 0; k < 4; ++k) {
                    c |= static_cast<std::uint32_t>(m_counter[4 * w + k]) << (8 * k);
                }
                // Each of the four counter words steps by one on its own, with no carry between
                // them: 0xFFFFFFFF becomes 0 and its neighbour still gains just its own one.
                ++c;
                for (int k = 0; k < 4; ++k) {
                    m_counter[4 * w + k] = static_cast<std::uint8_t>(c >> (8 * k));
                }
            }
            gcry_md_hash_buffer(GCRY_MD_MD5, m_output.data(), m_counter.data(), 16);
            m_index = 0;
        }
        const std::uint8_t* p = m_output.data() + 4 * m_index++;
        // The top byte is widened to unsigned before the shift, because a promoted int would
        // overflow into its sign bit for values from 0x80 up.
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }

    std::uint32_t m_n;
    std::vector<std::uint8_t> m_map;
    std::array<std::uint8_t, 16> m_counter;
    std::array<std::uint8_t, 16> m_output{};
    int m_index = 4;
};

// Arguments: N, then the percentage of N drawn.
void Arguments(benchmark::internal::Benchmark* b) {
    // The draws come to 900,000, then 4,500,000, then all 9,000,000, where the last positions are
    // the hardest to find.
    b->Args({1000000, 90})->Args({9000000, 50})->Args({9000000, 100})->Unit(benchmark::kMillisecond);
}

void RunGenerator(benchmark::State& state, unsigned workers) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    // The product is taken in 64 bits: at 100 per cent, an N above 42,949,672 would overflow 32
    // bits before the division.
    const auto draws = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(state.range(1)) / 100;
    const vk::Md5Value seed = vk::Md5OfWord(n);
    vk::PositionGenerator generator;
    generator.setWorkerThreads(workers);
    state.SetLabel(std::to_string(workers) + " digest threads");
    for (auto _ : state) {
        // Opening anew restarts the sequence, which the 100 per cent case needs because one pass
        // uses up every position. Opening and closing are therefore part of the measured time.
        generator.OpenWithSeed(n, seed);
        std::uint32_t sum = 0;
        for (std::uint64_t i = 0; i < draws; ++i) {
            sum += generator.Next();
        }
        // The sum may wrap and its value is irrelevant; keeping it alive stops the compiler from
        // discarding the draws.
        benchmark::DoNotOptimize(sum);
        generator.Close();
    }
    state.counters["positions/s"] = benchmark::Counter(
        static_cast<double>(draws) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_PositionGenerator(benchmark::State& state) {
    RunGenerator(state, 0);
}
BENCHMARK(BM_PositionGenerator)->Apply(Arguments);

void BM_PositionGeneratorThreaded(benchmark::State& state) {
    RunGenerator(state, vk::PositionGenerator::DefaultWorkerThreads());
}
// By default the library measures the CPU time of the main thread, which would leave out work done
// on digest threads, so the rate is based on wall-clock time.
BENCHMARK(BM_PositionGeneratorThreaded)->Apply(Arguments)->UseRealTime();

void BM_StraightforwardGenerator(benchmark::State& state) {
    vk::EnsureCryptoLibrary();
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const auto draws = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(state.range(1)) / 100;
    const vk::Md5Value seed = vk::Md5OfWord(n);
    for (auto _ : state) {
        // Built inside the loop, so allocating and clearing the N-byte map is timed, as opening is
        // for the keyed generator.
        StraightforwardGenerator generator(n, seed);
        std::uint32_t sum = 0;
        for (std::uint64_t i = 0; i < draws; ++i) {
            sum += generator.Next();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["positions/s"] = benchmark::Counter(
        static_cast<double>(draws) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StraightforwardGenerator)->Apply(Arguments);

// Both give the same sequence; a benchmark of a different one would mean nothing.
void BM_SequencesAgree(benchmark::State& state) {
    vk::EnsureCryptoLibrary();
    const std::uint32_t n = 30000;
    const vk::Md5Value seed = vk::Md5OfWord(n);
    for (auto _ : state) {
        vk::PositionGenerator fast;
        fast.OpenWithSeed(n, seed);
        StraightforwardGenerator slow(n, seed);
        // Draws all N positions, so the comparison also covers the end of the sequence, where
        // nearly every word is rejected and the last call has one free position left.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (fast.Next() != slow.Next()) {
                state.SkipWithError("sequences differ");
                break;
            }
        }
    }
}
// Seed and N are fixed, so a second pass would only repeat the first.
BENCHMARK(BM_SequencesAgree)->Iterations(1);

} // namespace

namespace {

void BM_Md5CounterBatch(benchmark::State& state) {
    std::array<std::uint32_t, 4> counter{1, 2, 3, 4};
    // Four 32-bit words for each of the 64 digests in a batch.
    std::vector<std::uint32_t> out(4 * 64);
    for (auto _ : state) {
        vk::Md5CounterBatch(counter, out.data(), 64);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["digests/s"] =
        benchmark::Counter(64.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Md5CounterBatch);

} // namespace
