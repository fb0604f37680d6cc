// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/position_generator.h"

#include "platform/le_bytes.h"
#include "platform/processors.h"
#include "platform/secure_memory.h"
#include "protect/digest.h"
#include "protect/digest_pipeline.h"
#include "protect/fast_mod.h"
#include "protect/key_material.h"
#include "protect/md5_counter.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace vk {

namespace {

// Digests computed ahead at a time: enough to amortise the batch, few enough that
// a short header read wastes little.
constexpr std::size_t kBatchDigests = 256;
constexpr std::size_t kBatchWords = 4 * kBatchDigests;
static_assert(DigestPipeline::kChunkWords % kBatchWords == 0);
// Threads only pay for long runs: a header read or a small carrier never starts them.
constexpr std::size_t kInlineRefillsBeforeThreads = 256;
// One thread computes about 10^8 digests a second, several times what the caller
// consumes, so more help only where the work is long: one per 2^23 positions.
constexpr unsigned kMostWorkerThreads = 8;
constexpr unsigned kPositionsPerWorkerShift = 23;

} // namespace

struct PositionGenerator::Batch {
    std::uint32_t draws[4 * kBatchDigests];    // the words reduced mod n, in drawing order
    std::uint32_t accepted[4 * kBatchDigests]; // those not handed out before, in the same order
};

PositionGenerator::PositionGenerator() = default;

PositionGenerator::~PositionGenerator() {
    Close();
}

bool PositionGenerator::Open(std::uint32_t n, const KeyMaterial& keys) {
    if (keys.encryptionActive()) {
        return OpenWithSeed(n, keys.positionSeed());
    }
    const Md5Value seed = Md5OfWord(n);
    return OpenWithSeed(n, seed);
}

bool PositionGenerator::OpenWithSeed(std::uint32_t n, const std::array<std::uint8_t, 16>& seed) {
    Close();
    if (n == 0) {
        return false;
    }
    const std::size_t words = (static_cast<std::size_t>(n) + 63) / 64;
    try {
        m_usedMap = std::make_unique<std::uint64_t[]>(words); // zero-filled
        if (!m_batch) {
            m_batch = std::make_unique<Batch>();
        }
    } catch (const std::bad_alloc&) {
        m_usedMap.reset();
        return false;
    }
    m_usedWords = words;
    m_n = n;
    m_handedOut = 0;
    m_reciprocal = FastModReciprocal(n);
    for (std::size_t i = 0; i < 4; ++i) {
        m_counter[i] = GetU32(seed, 4 * i);
    }
    m_batchNext = 0;
    m_batchEnd = 0;
    return true;
}

// Draws a batch of words and keeps, in order, the positions that the one-at-a-time
// rule would accept: each draw is checked against the map and marked at once, so a
// repeat later in the batch is rejected as it would be later in the sequence.
// Marking a position before Next hands it out changes nothing observable: it is
// the next one Next gives unless the generator is closed first.
void PositionGenerator::nextWords(std::uint32_t* out) {
    if (!m_pipeline && m_workerThreads > 0 && ++m_inlineRefills > kInlineRefillsBeforeThreads) {
        try {
            const unsigned forTheWork = 1 + (m_n >> kPositionsPerWorkerShift);
            m_pipeline = std::make_unique<DigestPipeline>(m_counter, std::min(m_workerThreads, forTheWork));
            m_chunk = nullptr;
            m_chunkOffset = DigestPipeline::kChunkWords;
        } catch (const std::exception&) {
            m_workerThreads = 0; // no threads to be had: stay in line
        }
    }
    if (!m_pipeline) {
        Md5CounterBatch(m_counter, out, kBatchDigests);
        return;
    }
    if (m_chunkOffset == DigestPipeline::kChunkWords) {
        m_chunk = m_pipeline->nextChunk();
        m_chunkOffset = 0;
    }
    std::copy_n(m_chunk + m_chunkOffset, kBatchWords, out);
    m_chunkOffset += kBatchWords;
}

unsigned PositionGenerator::DefaultWorkerThreads() noexcept {
    const unsigned cores = UsableProcessors(); // one is the caller's
    return cores > 1 ? std::min(cores - 1, kMostWorkerThreads) : 0;
}

void PositionGenerator::refill() {
    Batch& batch = *m_batch;
    constexpr std::size_t kDraws = kBatchWords;
    // Far enough ahead for a map word to come from memory while the ones before are checked.
    constexpr std::size_t kAhead = 96;
    std::uint64_t* map = m_usedMap.get();
    std::size_t accepted = 0;
    while (accepted == 0) {
        nextWords(batch.draws);
        for (std::size_t i = 0; i < kDraws; ++i) {
            batch.draws[i] = FastMod(batch.draws[i], m_reciprocal, m_n);
            if (i < kAhead) {
                __builtin_prefetch(&map[batch.draws[i] >> 6], 1);
            }
        }
        for (std::size_t i = 0; i < kDraws; ++i) {
            if (i + kAhead < kDraws) {
                __builtin_prefetch(&map[batch.draws[i + kAhead] >> 6], 1);
            }
            const std::uint32_t r = batch.draws[i];
            std::uint64_t& word = map[r >> 6];
            const std::uint64_t bit = std::uint64_t{1} << (r & 63);
            const std::size_t isNew = (word & bit) == 0 ? 1 : 0;
            word |= bit;
            batch.accepted[accepted] = r;
            accepted += isNew;
        }
    }
    m_batchNext = 0;
    m_batchEnd = accepted;
}

std::uint32_t PositionGenerator::Next() {
    if (m_handedOut >= m_n) {
        return m_n;
    }
    if (m_batchNext == m_batchEnd) {
        refill();
    }
    ++m_handedOut;
    return m_batch->accepted[m_batchNext++];
}

void PositionGenerator::NextBlock(std::span<std::uint32_t> out) {
    std::size_t given = 0;
    while (given < out.size()) {
        if (m_handedOut >= m_n) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(given), out.end(), m_n);
            return;
        }
        if (m_batchNext == m_batchEnd) {
            refill();
        }
        const std::size_t take =
            std::min({out.size() - given, m_batchEnd - m_batchNext, static_cast<std::size_t>(m_n - m_handedOut)});
        std::copy_n(m_batch->accepted + m_batchNext, take, out.begin() + static_cast<std::ptrdiff_t>(given));
        m_batchNext += take;
        m_handedOut += static_cast<std::uint32_t>(take);
        given += take;
    }
}

std::span<const std::uint32_t> PositionGenerator::takeDrawnAhead(std::size_t most) noexcept {
    const std::size_t take = std::min(most, m_batchEnd - m_batchNext);
    const std::span<const std::uint32_t> drawn(m_batch->accepted + m_batchNext, take);
    m_batchNext += take;
    m_handedOut += static_cast<std::uint32_t>(take);
    return drawn;
}

void PositionGenerator::resumeAfter(std::size_t digests, std::span<const std::uint32_t> restOfDigest,
                                    std::size_t handedOut) noexcept {
    for (auto& word : m_counter) {
        word += static_cast<std::uint32_t>(digests); // wraps like the counter
    }
    std::uint64_t* map = m_usedMap.get();
    std::size_t accepted = 0;
    for (const std::uint32_t r : restOfDigest) {
        std::uint64_t& word = map[r >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (r & 63);
        if ((word & bit) == 0) {
            word |= bit;
            m_batch->accepted[accepted++] = r;
        }
    }
    m_batchNext = 0;
    m_batchEnd = accepted;
    m_handedOut += static_cast<std::uint32_t>(handedOut);
}

void PositionGenerator::Close() {
    m_pipeline.reset(); // joins its threads and wipes its ring
    m_chunk = nullptr;
    m_chunkOffset = 0;
    m_inlineRefills = 0;
    if (m_usedMap) {
        SecureWipe(m_usedMap.get(), m_usedWords * sizeof(std::uint64_t));
        m_usedMap.reset();
    }
    if (m_batch) {
        SecureWipe(m_batch.get(), sizeof(Batch));
    }
    // The counter would let anyone continue the sequence; the digest code's frames
    // and registers held counters and words too.
    SecureWipe(m_counter.data(), sizeof m_counter);
    WipeStackAndRegisters();
    m_usedWords = 0;
    m_n = 0;
    m_handedOut = 0;
    m_batchNext = 0;
    m_batchEnd = 0;
}

} // namespace vk
