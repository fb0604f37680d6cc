// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/hidden_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/input_file.h"

namespace vk::image {

// Opens a file, notes its reported size and later reads its content whole. The constructor does
// not fail: a file that cannot be opened leaves the descriptor negative, which ReadAll turns into
// an error, and a failed size query leaves the length at 0.
HiddenFileReader::HiddenFileReader(const std::filesystem::path& path) {
    m_fd = OpenInputFile(path);
    struct stat info {};
    if (m_fd >= 0 && ::fstat(m_fd, &info) == 0) {
        m_length = info.st_size;
    }
}

HiddenFileReader::~HiddenFileReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

Result<SecureBytes, FileReadError> HiddenFileReader::ReadAll(std::uint64_t limit) {
    if (m_fd < 0) {
        return Fail(FileReadError::CannotOpen);
    }
    auto bytes = ReadToEnd(m_fd, limit);
    if (!bytes) {
        switch (bytes.error()) {
        case ReadToEndError::TooLarge:
            return Fail(FileReadError::TooLarge);
        case ReadToEndError::OutOfMemory:
            return Fail(FileReadError::OutOfMemory);
        case ReadToEndError::CannotRead:
            break;
        }
        return Fail(FileReadError::CannotRead);
    }
    // Moves the bytes out of the result, so the content is not duplicated.
    return std::move(*bytes);
}

} // namespace vk::image
