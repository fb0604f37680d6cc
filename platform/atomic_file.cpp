#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk {

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, unsigned permissions)
    : m_target(std::move(target)) {
    std::string pattern = m_target.string() + ".vk-XXXXXX";
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        fail(errno);
        return;
    }
    m_temp = pattern;
    // An existing file keeps its permissions; a new one gets the caller's, less the umask.
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        ::fchmod(m_fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, permissions & ~mask);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_committed && !m_temp.empty()) {
        ::unlink(m_temp.c_str());
    }
}

void AtomicFileWriter::fail(int err) {
    if (!m_failed) {
        m_failed = true;
        m_errno = err != 0 ? err : EIO;
    }
}

bool AtomicFileWriter::write(const void* data, std::size_t size) {
    if (!ok()) {
        return false;
    }
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::write(std::span<const std::uint8_t> bytes) {
    return write(bytes.data(), bytes.size());
}

bool AtomicFileWriter::commit() {
    if (!ok() || m_committed) {
        return false;
    }
    if (::fsync(m_fd) != 0) {
        fail(errno);
        return false;
    }
    if (::close(m_fd) != 0) {
        m_fd = -1;
        fail(errno);
        return false;
    }
    m_fd = -1;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        fail(errno);
        return false;
    }
    m_committed = true;
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         unsigned permissions) {
    AtomicFileWriter writer(target, permissions);
    return writer.write(bytes) && writer.commit();
}

} // namespace vk
