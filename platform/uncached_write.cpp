// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uncached_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/secure_memory.h"

namespace vk {

namespace {

// Offsets, lengths and the buffer of an O_DIRECT write must be multiples of the
// device's logical block; 4096 is one for every device in use.
constexpr std::size_t kBlock = 4096;
// The caller's bytes are copied into an aligned buffer of this size a piece at a time.
constexpr std::size_t kBounce = std::size_t{4} << 20;

struct FreeBounce {
    void operator()(char* bounce) const noexcept {
        SecureWipe(bounce, kBounce); // a revealed file's plaintext passed through it
        std::free(bounce);
    }
};

} // namespace

int WriteCached(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteUncached(int fd, const char* data, std::size_t size) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const int flags = ::fcntl(fd, F_GETFL);
    if (at < 0 || flags < 0 || size < 2 * kBounce) {
        return WriteCached(fd, data, size);
    }
    const std::size_t head = std::min(size, (kBlock - static_cast<std::size_t>(at) % kBlock) % kBlock);
    if (const int err = WriteCached(fd, data, head); err != 0) {
        return err;
    }
    data += head;
    size -= head;
    std::unique_ptr<char, FreeBounce> bounce(static_cast<char*>(std::aligned_alloc(kBlock, kBounce)));
    if (!bounce || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) {
        return WriteCached(fd, data, size);
    }
    int err = 0;
    while (size >= kBlock) {
        const std::size_t piece = std::min(kBounce, size / kBlock * kBlock);
        std::memcpy(bounce.get(), data, piece);
        const ssize_t n = ::write(fd, bounce.get(), piece);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // EINVAL: this file system takes no direct writes after all; the rest is cached.
            err = errno == EINVAL ? 0 : errno;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) % kBlock != 0) {
            break; // a short write off the block boundary: the rest goes the usual way
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return err != 0 ? err : WriteCached(fd, data, size);
}

} // namespace vk
