// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Opening and reading a file the user named, without ever waiting on it and
// without trusting the size the system reports for it.

#include <cstdint>
#include <filesystem>

#include "platform/result.h"
#include "platform/secure_memory.h"

namespace vk {

// Opens `path` for reading. Regular files only (and block devices, a floppy drive,
// when allowed); a FIFO with no writer, a terminal, a folder or a device such as
// /dev/zero is refused at once instead of blocking or being read until memory runs
// out. Returns the descriptor, or -1 with errno set (EISDIR, EINVAL for the others).
int OpenInputFile(const std::filesystem::path& path, bool allowBlockDevices = false);

enum class ReadToEndError { CannotRead, TooLarge, OutOfMemory };

// Everything `fd` gives until end of file, in wiped memory. The reported size is a
// hint only: files under /proc report 0 and have content, others grow or shrink.
// TooLarge once more than `limit` bytes came (then the rest is not read).
Result<SecureBytes, ReadToEndError> ReadToEnd(int fd, std::uint64_t limit);

} // namespace vk
