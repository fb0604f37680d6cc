// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Writing a large block of a new file around the page cache (O_DIRECT). A buffered
// write of a 100 MB carrier first has the kernel find, clear and later flush 100 MB
// of fresh cache pages, which under memory pressure costs several times the device's
// own time; the file is synced before it is named anyway, so keeping those pages
// buys nothing. Bytes before the first block boundary and after the last go through
// the cache as usual; where O_DIRECT is refused (tmpfs, some network and FUSE file
// systems) everything does.

#include <cstddef>

namespace vk {

// Writes `size` bytes at the current offset of `fd`, a regular file opened for
// writing, and moves the offset past them. 0 or the errno of the failed write.
int WriteUncached(int fd, const char* data, std::size_t size);

// The same through the cache, into anything that takes writes (a pipe, a device).
int WriteCached(int fd, const char* data, std::size_t size);

} // namespace vk
