// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading the file to hide: the length the system reports first (a hint: files
// under /proc report 0), then all of its bytes, to the end, into memory that is
// wiped when freed.

#include <cstdint>
#include <filesystem>

#include "platform/result.h"
#include "platform/secure_memory.h"

namespace vk::image {

enum class FileReadError { CannotOpen, CannotRead, TooLarge, OutOfMemory };

class HiddenFileReader {
public:
    explicit HiddenFileReader(const std::filesystem::path& path); // opens for reading; FIFOs, devices refused
    ~HiddenFileReader();
    HiddenFileReader(const HiddenFileReader&) = delete;
    HiddenFileReader& operator=(const HiddenFileReader&) = delete;

    bool isOpen() const noexcept { return m_fd >= 0; }
    std::int64_t length() const noexcept { return m_length; }
    // Every byte up to the end of the file; TooLarge once more than `limit` came.
    Result<SecureBytes, FileReadError> ReadAll(std::uint64_t limit);

private:
    int m_fd = -1;
    std::int64_t m_length = 0;
};

} // namespace vk::image
