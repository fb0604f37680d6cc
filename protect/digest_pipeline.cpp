// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/digest_pipeline.h"

#include "platform/secure_memory.h"
#include "protect/md5_counter.h"

namespace vk {

DigestPipeline::DigestPipeline(const std::array<std::uint32_t, 4>& start, unsigned workers) : m_start(start) {
    if (workers == 0) {
        workers = 1;
    }
    // Several chunks per worker, so that a worker's wake-up latency never makes
    // the consumer wait.
    const std::size_t slots = 4 * static_cast<std::size_t>(workers);
    for (std::size_t s = 0; s < slots; ++s) {
        m_slots.push_back(std::make_unique<Slot>());
        m_slots.back()->state.store(2 * s, std::memory_order_relaxed);
    }
    for (unsigned w = 0; w < workers; ++w) {
        try {
            m_workers.emplace_back([this, w, workers] { work(w, workers); });
        } catch (...) {
            // A missing worker would leave its chunks undone: stop the others and
            // let the caller compute in line.
            stopWorkers();
            throw;
        }
    }
}

void DigestPipeline::stopWorkers() noexcept {
    m_stop.store(true, std::memory_order_release);
    for (auto& slot : m_slots) {
        slot->state.store(kStopping, std::memory_order_release);
        slot->state.notify_all();
    }
    m_workers.clear(); // joins
    for (auto& slot : m_slots) {
        SecureWipe(slot->words.data(), sizeof slot->words);
    }
    SecureWipe(m_start.data(), sizeof m_start);
}

DigestPipeline::~DigestPipeline() {
    stopWorkers();
}

void DigestPipeline::work(unsigned index, unsigned workers) {
    // A finished thread's stack is kept for the next thread, with what it held.
    StackWipeOnExit wipeStack;
    const std::size_t slots = m_slots.size();
    for (std::uint64_t k = index; !m_stop.load(std::memory_order_acquire); k += workers) {
        Slot& slot = *m_slots[k % slots];
        const std::uint64_t wanted = 2 * k;
        for (std::uint64_t s = slot.state.load(std::memory_order_acquire); s != wanted;
             s = slot.state.load(std::memory_order_acquire)) {
            if (s == kStopping) {
                return;
            }
            slot.state.wait(s, std::memory_order_acquire);
        }
        std::array<std::uint32_t, 4> counter = m_start;
        const auto offset = static_cast<std::uint32_t>(k * kChunkDigests); // wraps like the counter words
        for (auto& w : counter) {
            w += offset;
        }
        Md5CounterBatch(counter, slot.words.data(), kChunkDigests);
        SecureWipe(counter.data(), sizeof counter);
        std::uint64_t expected = wanted;
        // Only a stop can have changed the state meanwhile; then leave it be.
        if (slot.state.compare_exchange_strong(expected, wanted + 1, std::memory_order_acq_rel)) {
            slot.state.notify_all();
        }
    }
}

const std::uint32_t* DigestPipeline::nextChunk() {
    const std::size_t slots = m_slots.size();
    if (m_current != nullptr) {
        const std::uint64_t done = m_nextChunk - 1;
        m_current->state.store(2 * (done + slots), std::memory_order_release);
        m_current->state.notify_all();
    }
    const std::uint64_t k = m_nextChunk++;
    Slot& slot = *m_slots[k % slots];
    const std::uint64_t ready = 2 * k + 1;
    for (std::uint64_t s = slot.state.load(std::memory_order_acquire); s != ready;
         s = slot.state.load(std::memory_order_acquire)) {
        slot.state.wait(s, std::memory_order_acquire);
    }
    m_current = &slot;
    return slot.words.data();
}

} // namespace vk
