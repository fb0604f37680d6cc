// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/position_slices.h"

#include <sched.h>

namespace vk {

namespace {

// Past a few helpers the memory system, not the cores, is what they wait on.
constexpr unsigned kMostSliceThreads = 6;

} // namespace

unsigned SliceThreadsFor(std::size_t total) noexcept {
    if (SliceBlockFor(total) < kSmallestSliceBlock) {
        return 0;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    const unsigned cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? static_cast<unsigned>(CPU_COUNT(&set))
                                                                         : std::thread::hardware_concurrency();
    // The caller draws and the generator's digest thread runs beside it: on fewer than
    // four processors a helper only takes turns with them (measured slower on two).
    return cores >= 4 ? std::min(cores - 2, kMostSliceThreads) : 0;
}

} // namespace vk
