// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A file only its owner can read, with an unguessable name in a directory of its
// own (under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp). Both are removed when the
// object goes; wipe the contents first if they are secret.

#include <filesystem>

namespace vk {

class PrivateTempFile {
public:
    // Creates the directory (0700) and the empty file (0600) exclusively.
    // ok() tells whether that worked. `base` overrides the parent directory (tests).
    explicit PrivateTempFile(const std::filesystem::path& base = {});
    ~PrivateTempFile();
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    bool ok() const noexcept { return m_fd >= 0; }
    int fd() const noexcept { return m_fd; }
    const std::filesystem::path& path() const noexcept { return m_path; }
    void close() noexcept; // the file stays until destruction

private:
    std::filesystem::path m_directory;
    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace vk
