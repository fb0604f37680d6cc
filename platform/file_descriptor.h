// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An open file descriptor, closed when it goes; a negative value holds nothing.

#include <unistd.h>

namespace vk {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return m_fd; }
    bool ok() const noexcept { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace vk
