// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading a large part of a regular file into a fresh buffer on a few cores at once.
// Most of such a read is the kernel's: finding, clearing and mapping a page of the
// buffer for every 4 KB copied into it. Split over threads, those page faults are
// served side by side.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vk {

// Reads `size` bytes from `offset` of the regular file `fd` into `into`, with the
// result a loop of pread() calls would give: fewer bytes only where the file ends
// (also when it shrinks or grows meanwhile), nothing after a read error (errno set).
// The file position is left alone. Small reads, and reads on a single processor,
// are one loop on the caller's thread.
std::optional<std::size_t> ReadFileAt(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset);

// Has the kernel map in the pages of fresh memory that is about to be written in full
// (a buffer that a container zeroes before a read fills it), on a few cores at once,
// instead of one fault at a time in the first writes. Nothing is written through
// `start`; where the kernel cannot populate, the writes fault the pages in as before.
void PopulateInParallel(void* start, std::size_t size);

} // namespace vk
