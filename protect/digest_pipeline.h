// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Worker threads that compute the position generator's counter digests ahead of
// it. The digests are independent (counter mode), so chunk k is simply the
// digests of counters start + k*D + 1 ... start + (k+1)*D, handed over in order
// through a small ring; the sequence is the same as computing them in line.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace vk {

class DigestPipeline {
public:
    static constexpr std::size_t kChunkDigests = 4096;
    static constexpr std::size_t kChunkWords = 4 * kChunkDigests;

    // Starts `workers` threads (at least 1) from the counter value `start`; the
    // first chunk holds the digests of start+1 onwards. Throws std::system_error
    // when no thread can be started.
    DigestPipeline(const std::array<std::uint32_t, 4>& start, unsigned workers);
    ~DigestPipeline(); // stops the workers and wipes the ring
    DigestPipeline(const DigestPipeline&) = delete;
    DigestPipeline& operator=(const DigestPipeline&) = delete;

    // The next chunk's kChunkWords output words, valid until the next call.
    const std::uint32_t* nextChunk();

private:
    struct Slot {
        // 2k: free for chunk k; 2k+1: chunk k written.
        std::atomic<std::uint64_t> state{0};
        std::array<std::uint32_t, kChunkWords> words{};
    };
    static constexpr std::uint64_t kStopping = UINT64_MAX;

    void work(unsigned index, unsigned workers);
    void stopWorkers() noexcept;

    std::array<std::uint32_t, 4> m_start;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::atomic<bool> m_stop{false};
    std::uint64_t m_nextChunk = 0; // consumer side
    Slot* m_current = nullptr;     // the slot handed out last, freed at the next call
    std::vector<std::jthread> m_workers;
};

} // namespace vk
