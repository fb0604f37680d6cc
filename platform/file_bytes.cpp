// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/file_bytes.h"

#include <fstream>
#include <iterator>
#include <new>

namespace vk {

Result<std::vector<std::uint8_t>, FileBytesError> ReadRegularFile(const std::filesystem::path& path) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        return Fail(FileBytesError::CannotOpen);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(FileBytesError::CannotOpen);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        return Fail(FileBytesError::OutOfMemory);
    }
    if (in.bad()) {
        return Fail(FileBytesError::CannotOpen);
    }
    return bytes;
}

} // namespace vk
