#include "image/hidden_file_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vk::image {

HiddenFileReader::HiddenFileReader(const std::filesystem::path& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    struct stat info {};
    // Only regular files have a length to check against the capacity.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_length = info.st_size;
}

HiddenFileReader::~HiddenFileReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

Result<SecureBytes, FileReadError> HiddenFileReader::ReadAll() {
    if (m_fd < 0) {
        return Fail(FileReadError::CannotOpen);
    }
    SecureBytes bytes;
    try {
        bytes.assign(static_cast<std::size_t>(m_length), 0);
    } catch (const std::bad_alloc&) {
        return Fail(FileReadError::OutOfMemory);
    } catch (const std::length_error&) {
        return Fail(FileReadError::OutOfMemory);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Fail(FileReadError::CannotRead);
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

} // namespace vk::image
