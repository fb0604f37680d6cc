#pragma once
// Reading the file to hide: its length first, then all of its bytes into memory
// that is wiped when freed.

#include <cstdint>
#include <filesystem>

#include "platform/result.h"
#include "platform/secure_memory.h"

namespace vk::image {

enum class FileReadError { CannotOpen, CannotRead, OutOfMemory };

class HiddenFileReader {
public:
    explicit HiddenFileReader(const std::filesystem::path& path); // opens for reading
    ~HiddenFileReader();
    HiddenFileReader(const HiddenFileReader&) = delete;
    HiddenFileReader& operator=(const HiddenFileReader&) = delete;

    bool isOpen() const noexcept { return m_fd >= 0; }
    std::int64_t length() const noexcept { return m_length; }
    // All length() bytes in one go; CannotRead when fewer came.
    Result<SecureBytes, FileReadError> ReadAll();

private:
    int m_fd = -1;
    std::int64_t m_length = 0;
};

} // namespace vk::image
