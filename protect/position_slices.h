// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Walks a long run of a carrier's positions with several threads: the caller's thread
// draws a large block of positions while helper threads work on the block before it,
// each on a contiguous slice of its own. Positions are distinct, so the slices touch
// different bytes and the helpers never need to agree on anything but the block; one
// core can keep only so many cache misses in flight, several cores many more.
// There are two hand-offs per block (start, finish), never one per position. Slices
// start at multiples of 8, so a payload byte's eight positions are all one thread's.
// Short runs, or a single thread, take the one-thread walk of position_blocks.h.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/secure_memory.h"
#include "protect/position_blocks.h"

namespace vk {

// Positions handed over at a time: at most this many, and at most 1 % of the walk, so
// that progress told once a block still passes every whole percentage.
inline constexpr std::size_t kSliceBlock = std::size_t{1} << 16;
inline constexpr std::size_t kSmallestSliceBlock = std::size_t{1} << 12; // shorter walks stay on one thread

inline std::size_t SliceBlockFor(std::size_t total) noexcept {
    return std::min(kSliceBlock, (total / 100) & ~std::size_t{7});
}

// The helper threads worth starting for a walk of `total` positions: none for a
// short one or on fewer than four processors, else one per processor this process
// may use beside the caller's and the generator's, up to a few (memory, not
// arithmetic, is what they wait on).
unsigned SliceThreadsFor(std::size_t total) noexcept;

namespace detail {

// The helpers and the block they work on. Each helper is told the block by a new
// generation number and reports back by lowering `m_pending`.
class SliceCrew {
public:
    SliceCrew() = default;
    SliceCrew(const SliceCrew&) = delete;
    SliceCrew& operator=(const SliceCrew&) = delete;
    ~SliceCrew() { stop(); }

    // Starts up to `count` helpers running slice(helper, helpers, generation);
    // returns how many started.
    template <class Slice>
    unsigned start(unsigned count, Slice& slice) {
        try {
            m_threads.reserve(count);
            for (unsigned i = 0; i < count; ++i) {
                m_threads.emplace_back([this, i, &slice] { run(i, slice); });
            }
        } catch (const std::exception&) {
            // Fewer helpers than asked for: the ones there are share the work.
        }
        std::lock_guard lock(m_mutex);
        m_helpers = static_cast<unsigned>(m_threads.size());
        return m_helpers;
    }

    void begin() {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_pending = m_helpers;
        m_wake.notify_all();
    }

    void finish() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
    }

    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_wake.notify_all();
        }
        for (auto& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }

private:
    template <class Slice>
    void run(unsigned index, Slice& slice) {
        // Offsets of the position map pass through this stack, and a finished thread's
        // stack is kept for the next thread with what it held.
        StackWipeOnExit wipeStack;
        std::size_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || (m_helpers > 0 && m_generation != seen); });
                if (m_stopping) {
                    return;
                }
                seen = m_generation;
            }
            slice(index, m_helpers);
            std::lock_guard lock(m_mutex);
            if (--m_pending == 0) {
                m_done.notify_one();
            }
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::size_t m_generation = 0;
    unsigned m_pending = 0;
    unsigned m_helpers = 0;
    bool m_stopping = false;
};

} // namespace detail

// Calls work(helper, offset, index) for index = 0 .. total-1, offset = locate(position),
// the positions drawn in order; `helper` (below `threads`, or 0 on the one-thread
// walk) tells whose state to use. Calls for different helpers run at the same time,
// in no order between them; within one slice they come in order. progress(indicesDone)
// runs on the caller's thread before each block (before every eighth index on the
// one-thread walk) and returns false to stop the walk early: then false is returned,
// and some indices past the last one told may have been worked too. The blocks are wiped.
template <class Positions, class Locate, class AddressOf, class Work, class Progress>
bool ForEachPositionSlice(Positions& positions, std::size_t total, bool forWriting, unsigned threads, Locate&& locate,
                          AddressOf&& addressOf, Work&& work, Progress&& progress) {
    const std::size_t block = SliceBlockFor(total);
    if (threads == 0 || block < kSmallestSliceBlock) {
        bool goOn = true;
        ForEachPositionBlock(positions, total, forWriting, locate, addressOf, [&](std::size_t offset, std::size_t i) {
            if (i % 8 == 0 && !(goOn = progress(i))) {
                return false;
            }
            work(0u, offset, i);
            return true;
        });
        return goOn;
    }
    std::vector<std::size_t> offsets[2];
    std::vector<std::uint32_t> drawn;
    try {
        offsets[0].resize(block);
        offsets[1].resize(block);
        drawn.resize(block);
    } catch (const std::bad_alloc&) {
        return ForEachPositionSlice(positions, total, forWriting, 0, locate, addressOf, work, progress);
    }
    const auto draw = [&](int which, std::size_t count) {
        DrawPositions(positions, drawn.data(), count);
        for (std::size_t k = 0; k < count; ++k) {
            offsets[which][k] = locate(drawn[k]);
        }
    };
    // Read by the helpers between begin() and finish() only.
    const std::size_t* now = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
    auto slice = [&](unsigned helper, unsigned helpers) {
        const std::size_t share = (count / helpers + 7) & ~std::size_t{7};
        const std::size_t from = std::min(count, helper * share);
        const std::size_t to = std::min(count, from + share);
        constexpr std::size_t kAhead = 16;
        const auto prefetch = [&](std::size_t k) {
            if (forWriting) {
                __builtin_prefetch(addressOf(now[k]), 1);
            } else {
                __builtin_prefetch(addressOf(now[k]), 0);
            }
        };
        for (std::size_t k = from; k < std::min(to, from + kAhead); ++k) {
            prefetch(k);
        }
        for (std::size_t k = from; k < to; ++k) {
            if (k + kAhead < to) {
                prefetch(k + kAhead);
            }
            work(helper, now[k], first + k);
        }
    };
    detail::SliceCrew crew;
    if (crew.start(threads, slice) == 0) {
        crew.stop();
        return ForEachPositionSlice(positions, total, forWriting, 0, locate, addressOf, work, progress);
    }
    int current = 0;
    bool goOn = true;
    count = std::min(total, block);
    draw(current, count);
    while (count > 0 && (goOn = progress(first))) {
        now = offsets[current].data();
        crew.begin();
        const std::size_t after = first + count;
        const std::size_t nextCount = std::min(total - after, block);
        if (nextCount > 0) {
            draw(1 - current, nextCount);
        }
        crew.finish();
        first = after;
        count = nextCount;
        current = 1 - current;
    }
    crew.stop();
    SecureWipe(drawn.data(), drawn.size() * sizeof(std::uint32_t));
    SecureWipe(offsets[0].data(), offsets[0].size() * sizeof(std::size_t));
    SecureWipe(offsets[1].data(), offsets[1].size() * sizeof(std::size_t));
    return goOn;
}

} // namespace vk
