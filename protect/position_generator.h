// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Hands out the carrier positions 0..N-1, each once, in an order fixed by a
// 16-byte seed: the passphrase's position seed when encrypting, else the MD5 of
// N's four little-endian bytes. Words come from MD5 digests of a counter whose four
// 32-bit words are each incremented (no carry between them) before every digest;
// word w gives position w mod N unless that one was handed out already.
// The sequence is part of the hidden-data format and never changes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vk {

class DigestPipeline;
class KeyMaterial;

class PositionGenerator {
public:
    PositionGenerator();
    ~PositionGenerator(); // closes
    PositionGenerator(const PositionGenerator&) = delete;
    PositionGenerator& operator=(const PositionGenerator&) = delete;

    // False when the used map cannot be allocated, or n is 0.
    bool Open(std::uint32_t n, const KeyMaterial& keys);
    // Opens over an explicit seed (tests and tools).
    bool OpenWithSeed(std::uint32_t n, const std::array<std::uint8_t, 16>& seed);

    // The next position not handed out since Open. Once all n have been given,
    // a further call returns n (never a valid position) instead of spinning forever.
    std::uint32_t Next();

    // The next out.size() positions, as that many calls of Next() would give them
    // (n for each one past the end), in one call.
    void NextBlock(std::span<std::uint32_t> out);

    // Wipes the used map and frees it; also done by the destructor and by Open.
    void Close();

    // The most threads that compute digests ahead once a long run of draws has begun
    // (one per 2^23 positions, up to this); 0 computes everything on the caller's
    // thread. Takes effect at the next Open. The default follows the processors this
    // process may use, up to 8.
    void setWorkerThreads(unsigned workers) noexcept { m_workerThreads = workers; }
    static unsigned DefaultWorkerThreads() noexcept;

    bool isOpen() const noexcept { return m_n != 0; }
    std::uint32_t size() const noexcept { return m_n; }

private:
    friend class PositionCrew; // draws long runs on several threads, from and back to this state

    struct Batch;

    void refill();
    void nextWords(std::uint32_t* out);
    // For the crew: hands out up to `most` positions drawn ahead; and continues the
    // sequence after its walk, the counter `digests` on, the rest of the last digest's
    // words (reduced) checked as refill checks them, `handedOut` more positions given.
    std::span<const std::uint32_t> takeDrawnAhead(std::size_t most) noexcept;
    void resumeAfter(std::size_t digests, std::span<const std::uint32_t> restOfDigest, std::size_t handedOut) noexcept;

    std::uint32_t m_n = 0;
    std::uint32_t m_handedOut = 0;
    std::uint64_t m_reciprocal = 0; // for w mod m_n without a division
    std::array<std::uint32_t, 4> m_counter{};
    std::unique_ptr<Batch> m_batch; // positions drawn ahead, wiped on Close
    std::size_t m_batchNext = 0;
    std::size_t m_batchEnd = 0;
    std::unique_ptr<std::uint64_t[]> m_usedMap; // one bit per position
    unsigned m_workerThreads = DefaultWorkerThreads();
    std::size_t m_inlineRefills = 0;
    std::unique_ptr<DigestPipeline> m_pipeline;
    const std::uint32_t* m_chunk = nullptr;
    std::size_t m_chunkOffset = 0;
    std::size_t m_usedWords = 0;
};

} // namespace vk
