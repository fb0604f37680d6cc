// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/private_temp_file.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vk {

namespace {

// Creates a private directory with one file in it and removes both on destruction. The base
// directory comes from the environment only if the value is an absolute path to an existing
// directory. Members are filled in as each step succeeds, so the destructor undoes just the steps
// that were completed.
std::filesystem::path DefaultBase() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] == '/') {
            struct stat info {};
            if (::stat(value, &info) == 0 && S_ISDIR(info.st_mode)) {
                return value;
            }
        }
    }
    return "/tmp";
}

// mkdtemp/mkstemp want a writable template ending in XXXXXX.
std::vector<char> Template(const std::filesystem::path& path) {
    const std::string text = path.string();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return buffer;
}

} // namespace

PrivateTempFile::PrivateTempFile(const std::filesystem::path& base) {
    std::vector<char> directory = Template((base.empty() ? DefaultBase() : base) / "veilkit-XXXXXX");
    if (::mkdtemp(directory.data()) == nullptr) { // mode 0700
        return;
    }
    // Set before the file is attempted: if mkstemp fails, the destructor still removes the
    // directory.
    m_directory = directory.data();
    std::vector<char> file = Template(m_directory / "revealed-XXXXXX");
    const int fd = ::mkstemp(file.data()); // O_CREAT | O_EXCL, mode 0600
    if (fd < 0) {
        return;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    m_fd = fd;
    // mkstemp has replaced the X characters in the buffer with the real name.
    m_path = file.data();
}

void PrivateTempFile::close() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second close harmless; ok() is false from here on, while path() still names the
        // file.
        m_fd = -1;
    }
}

// The file goes first, because rmdir removes only an empty directory.
PrivateTempFile::~PrivateTempFile() {
    close();
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
    if (!m_directory.empty()) {
        ::rmdir(m_directory.c_str());
    }
}

} // namespace vk
