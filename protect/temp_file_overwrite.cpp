// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/temp_file_overwrite.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.h"

namespace vk {

namespace {

constexpr int kPasses = 3;
constexpr std::int64_t kChunk = 64 * 1024;

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The first index at which i * 100 / size exceeds pct.
std::int64_t NextPercentStart(std::int64_t pct, std::int64_t size) {
    return ((pct + 1) * size + 99) / 100;
}

void ShowPassProgress(const StatusSink& status, int pass, std::int64_t pct) {
    if (!status.showStatus) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Overwriting temporary file (pass %d: %d%%)", pass + 1, static_cast<int>(pct));
    status.showStatus(text);
}

// One pass from the start; false when a write failed.
bool OverwritePass(int fd, std::int64_t size, int pass, const StatusSink& status, std::minstd_rand& random,
                   std::array<std::uint8_t, kChunk>& buffer) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    std::int64_t i = 0;
    while (i < size) {
        const std::int64_t pct = i * 100 / size;
        ShowPassProgress(status, pass, pct);
        // Bytes up to the next whole-percent change go out in buffered chunks.
        const std::int64_t stop = std::min(NextPercentStart(pct, size), size);
        while (i < stop) {
            const auto count = static_cast<std::size_t>(std::min(stop - i, kChunk));
            for (std::size_t k = 0; k < count; ++k) {
                buffer[k] = static_cast<std::uint8_t>(random());
            }
            if (!WriteAll(fd, buffer.data(), count)) {
                return false;
            }
            i += static_cast<std::int64_t>(count);
        }
    }
    // Without this the page cache could merge the three passes into one write.
    ::fdatasync(fd);
    return true;
}

} // namespace

void OverwriteTempFile(const std::filesystem::path& path, const StatusSink& status) {
    // The name is ours, but never follow a link someone put in its place.
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() >= 0) {
        struct stat st {};
        if (::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            const std::int64_t size = st.st_size;
            std::minstd_rand random(std::random_device{}());
            auto buffer = std::make_unique<std::array<std::uint8_t, kChunk>>();
            for (int pass = 0; pass < kPasses; ++pass) {
                OverwritePass(file.get(), size, pass, status, random, *buffer);
            }
        }
    }
    if (status.showRestingStatus) {
        status.showRestingStatus();
    }
}

} // namespace vk
