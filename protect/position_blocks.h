// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Walks a carrier's positions a block at a time, so that the memory they point at
// is fetched many places at once instead of one cache miss after another: while
// one block is worked on, the next is drawn and its bytes are already on their way
// (software prefetch). The positions and their order are those of Next().

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/secure_memory.h"

namespace vk {

inline constexpr std::size_t kPositionBlock = 512; // a multiple of 8: whole payload bytes per block

// Draws `count` positions into `out`: the generator's NextBlock where it has one,
// else one Next() at a time (tests' own position sources).
template <class Positions>
void DrawPositions(Positions& positions, std::uint32_t* out, std::size_t count) {
    if constexpr (requires { positions.NextBlock(std::span<std::uint32_t>(out, count)); }) {
        positions.NextBlock(std::span<std::uint32_t>(out, count));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = positions.Next();
        }
    }
}

// Calls work(offset, index) for the positions index = 0 .. total-1 in order, where
// offset = locate(position), and the byte at addressOf(offset) is the one to fetch
// ahead (`forWriting` says which kind of prefetch). While one block is worked on, the
// next one is already drawn and its bytes are prefetched one per position worked, so
// the fetches are spread over the work and arrive a block ahead of their use. The
// blocks, which tell where the payload lies, are wiped. A work that returns bool
// stops the walk with false (the positions after it are not drawn).
template <class Positions, class Locate, class AddressOf, class Work>
void ForEachPositionBlock(Positions& positions, std::size_t total, bool forWriting, Locate&& locate,
                          AddressOf&& addressOf, Work&& work) {
    std::array<std::array<std::uint32_t, kPositionBlock>, 2> drawn{};
    std::array<std::array<std::size_t, kPositionBlock>, 2> offsets{};
    const auto draw = [&](int which, std::size_t count) {
        DrawPositions(positions, drawn[which].data(), count);
        for (std::size_t k = 0; k < count; ++k) {
            offsets[which][k] = locate(drawn[which][k]);
        }
    };
    const auto prefetch = [&](std::size_t offset) {
        if (forWriting) {
            __builtin_prefetch(addressOf(offset), 1);
        } else {
            __builtin_prefetch(addressOf(offset), 0);
        }
    };
    std::size_t first = 0;
    int current = 0;
    std::size_t count = total < kPositionBlock ? total : kPositionBlock;
    draw(current, count);
    for (std::size_t k = 0; k < count; ++k) {
        prefetch(offsets[current][k]);
    }
    while (count > 0) {
        const std::size_t after = first + count;
        const std::size_t nextCount = total - after < kPositionBlock ? total - after : kPositionBlock;
        const std::size_t* const now = offsets[current].data();
        const std::size_t* const ahead = offsets[1 - current].data();
        if (nextCount > 0) {
            draw(1 - current, nextCount);
        }
        bool stopped = false;
        for (std::size_t k = 0; k < count; ++k) {
            if (k < nextCount) {
                prefetch(ahead[k]);
            }
            if constexpr (std::is_same_v<std::invoke_result_t<Work&, std::size_t, std::size_t>, bool>) {
                if (!work(now[k], first + k)) {
                    stopped = true;
                    break;
                }
            } else {
                work(now[k], first + k);
            }
        }
        if (stopped) {
            break;
        }
        first = after;
        count = nextCount;
        current = 1 - current;
    }
    SecureWipe(drawn.data(), sizeof drawn);
    SecureWipe(offsets.data(), sizeof offsets);
}

} // namespace vk
