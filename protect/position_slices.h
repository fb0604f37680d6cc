// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The walk over a run of a carrier's positions that the embedding loops use: a long
// run of a generator's positions goes to a crew of threads (position_crew.h), which
// share the digests, the check for repeats and the work; a short one, or any other
// source of positions, takes the one-thread walk of position_blocks.h.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "protect/position_blocks.h"
#include "protect/position_crew.h"
#include "protect/position_generator.h"

namespace vk {

// Calls work(worker, offset, index) for index = 0 .. total-1, where offset =
// locate(position) of the positions drawn in order; `worker` (up to `threads`, or 0
// on the one-thread walk) tells whose state to use. Calls for different workers run
// at the same time, in no order between them; within one worker's share they come in
// order, and a payload byte's eight indices are all one worker's. progress(indicesDone)
// runs on the caller's thread before each block (before every eighth index on the
// one-thread walk), while no work runs, and returns false to stop the walk early: then
// false is returned, and some indices past the last one told may have been worked too.
template <class Positions, class Locate, class AddressOf, class Work, class Progress>
bool ForEachPositionSlice(Positions& positions, std::size_t total, bool forWriting, unsigned threads, Locate&& locate,
                          AddressOf&& addressOf, Work&& work, Progress&& progress) {
    if constexpr (std::is_same_v<Positions, PositionGenerator>) {
        if (threads > 0) {
            if (const auto crewed =
                    ForEachPositionWithCrew(positions, total, forWriting, threads, locate, addressOf, work, progress)) {
                return *crewed;
            }
        }
    }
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

} // namespace vk
