// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Large writes around the page cache: the file holds exactly the bytes written,
// whatever the offset they start at, the length and the file system (tmpfs takes
// no direct writes), and the offset ends past them.

#include "platform/uncached_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vk {
namespace {

std::vector<char> Noise(std::size_t n) {
    std::vector<char> bytes(n);
    std::mt19937 random(static_cast<unsigned>(n));
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::vector<char> Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UncachedWrite, TheFileHoldsExactlyWhatWasWritten) {
    std::vector<std::filesystem::path> folders = {std::filesystem::temp_directory_path()};
    if (std::filesystem::is_directory("/dev/shm")) {
        folders.emplace_back("/dev/shm");
    }
    const std::size_t mb = std::size_t{1} << 20;
    struct Case {
        std::size_t before; // written first, the usual way
        std::size_t size;
    };
    // Below the size worth a direct write, block-aligned or not at either end, longer
    // than the bounce buffer, a tail shorter than a block.
    const Case cases[] = {{0, 100},          {0, 8 * mb},         {0, 9 * mb + 4096},
                          {44, 9 * mb + 17}, {4095, 13 * mb - 1}, {4096, 8 * mb + 1}};
    for (const auto& folder : folders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(folder.string() + " " + std::to_string(c.before) + " + " + std::to_string(c.size));
            const auto path = folder / ("vk-uncached-" + std::to_string(::getpid()));
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            const std::vector<char> head = Noise(c.before);
            const std::vector<char> body = Noise(c.size);
            ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
            EXPECT_EQ(WriteUncached(fd, body.data(), body.size()), 0);
            EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), static_cast<off_t>(c.before + c.size));
            // The file is still open for the usual writes afterwards.
            EXPECT_EQ(::write(fd, "end", 3), 3);
            ::close(fd);
            std::vector<char> expected = head;
            expected.insert(expected.end(), body.begin(), body.end());
            expected.insert(expected.end(), {'e', 'n', 'd'});
            EXPECT_TRUE(Contents(path) == expected);
            std::filesystem::remove(path);
        }
    }
}

TEST(UncachedWrite, AFailedWriteTellsWhy) {
    const std::vector<char> body = Noise(std::size_t{9} << 20);
    const int readOnly = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_EQ(WriteUncached(readOnly, body.data(), body.size()), EBADF);
    ::close(readOnly);
}

} // namespace
} // namespace vk
