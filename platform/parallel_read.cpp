// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/parallel_read.h"
#include "platform/processors.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older C libraries lack the name
#endif

namespace vk {

namespace {

constexpr std::size_t kLeastPerReader = 1 << 20; // below this a thread costs more than it saves
constexpr unsigned kMostReaders = 4;             // the page allocator's locks set the limit

struct Piece {
    std::uint8_t* into = nullptr;
    std::size_t size = 0;
    std::uint64_t offset = 0;
    std::size_t got = 0; // short: the file ended
    int error = 0;       // errno of a failed read
    bool read = false;
};

void ReadPiece(int fd, Piece& piece) {
    while (piece.got < piece.size) {
        const ssize_t n =
            ::pread(fd, piece.into + piece.got, piece.size - piece.got, static_cast<off_t>(piece.offset + piece.got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            piece.error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        piece.got += static_cast<std::size_t>(n);
    }
    piece.read = true;
}

unsigned Readers(std::size_t size) {
    const unsigned processors = UsableProcessors();
    const std::size_t bySize = size / kLeastPerReader;
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>({kMostReaders, processors, bySize})));
}

} // namespace

std::optional<std::size_t> ReadFileAt(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset) {
    if (size == 0) {
        return 0;
    }
    const unsigned readers = Readers(size);
    // Pieces of whole pages: at most one page at each seam is the buffer's for two readers.
    const std::size_t each = ((size + readers - 1) / readers + 4095) / 4096 * 4096;
    std::array<Piece, kMostReaders> pieces{};
    unsigned count = 0;
    for (std::size_t begin = 0; begin < size; begin += each) {
        pieces[count++] = Piece{into + begin, std::min(each, size - begin), offset + begin};
    }
    {
        std::array<std::thread, kMostReaders> helpers;
        for (unsigned i = 1; i < count; ++i) {
            try {
                helpers[i] = std::thread(ReadPiece, fd, std::ref(pieces[i]));
            } catch (const std::system_error&) {
                break; // no thread to be had: the caller reads the rest itself
            }
        }
        ReadPiece(fd, pieces[0]);
        for (unsigned i = 1; i < count; ++i) {
            if (helpers[i].joinable()) {
                helpers[i].join();
            }
            if (!pieces[i].read) {
                ReadPiece(fd, pieces[i]);
            }
        }
    }
    // What one loop would have read: the pieces up to the first that came short, then
    // on from where it ended (the file may have grown since).
    std::size_t done = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (pieces[i].error != 0) {
            errno = pieces[i].error;
            return std::nullopt;
        }
        done += pieces[i].got;
        if (pieces[i].got < pieces[i].size) {
            break;
        }
    }
    if (done < size) {
        Piece rest{into + done, size - done, offset + done};
        ReadPiece(fd, rest);
        if (rest.error != 0) {
            errno = rest.error;
            return std::nullopt;
        }
        done += rest.got;
    }
    return done;
}

void PopulateInParallel(void* start, std::size_t size) {
    // Whole pages only: the partial ones at either end are faulted in by the writes.
    constexpr std::uintptr_t kPage = 4096;
    const auto first = (reinterpret_cast<std::uintptr_t>(start) + kPage - 1) / kPage * kPage;
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) / kPage * kPage;
    if (end <= first) {
        return;
    }
    const std::size_t span = end - first;
    const unsigned threads = Readers(span);
    if (threads < 2) {
        return; // one core: the writes fault the pages in just as fast
    }
    const std::size_t each = ((span + threads - 1) / threads + kPage - 1) / kPage * kPage;
    const auto populate = [](std::uintptr_t from, std::size_t length) {
        ::madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE); // best effort
    };
    std::array<std::thread, kMostReaders> helpers;
    for (unsigned i = 1; i < threads && i * each < span; ++i) {
        try {
            helpers[i] = std::thread(populate, first + i * each, std::min(each, span - i * each));
        } catch (const std::system_error&) {
            break; // no thread to be had: the writes fault those pages in
        }
    }
    populate(first, std::min(each, span));
    for (std::thread& helper : helpers) {
        if (helper.joinable()) {
            helper.join();
        }
    }
}

} // namespace vk
