// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading a carrier or the file to hide whole: from a file, a pipe (a shell's
// <(...)), a block device (a floppy drive) or, for "-", standard input. A folder
// or a character device is refused at once rather than read until memory runs
// out, and a FIFO that nothing writes to is refused instead of being waited on.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "platform/secure_memory.h"
#include "platform/unfilled_bytes.h"

namespace vk::cli {

template <class Bytes>
struct Input {
    std::optional<Bytes> bytes; // nothing: could not be read (reason) or too large
    std::string reason;         // the system's reason, "Is a directory", ...
    bool tooLarge = false;      // more than the limit
    bool stream = false;        // standard input or a pipe: no file to open again
};

// Reads `path` ("-": `in`) to its end, whatever size the system reports (files in
// /proc say 0). With a limit, stops one byte past it and says it was too large.
// A carrier is read into a buffer that is not zeroed first; a secret into wiped memory.
Input<UnfilledBytes> ReadInput(const std::string& path, std::istream& in);
Input<SecureBytes> ReadSecretInput(const std::string& path, std::istream& in, std::uint64_t limit);

struct FirstLine {
    std::optional<SecureString> line; // without its line end ("\n" or "\r\n")
    std::string reason;               // why there is none
};

// The first line of `path` ("-": `in`), read without a stream buffer that would
// keep a copy of a secret; at most 64 KiB.
FirstLine ReadFirstLine(const std::string& path, std::istream& in);

} // namespace vk::cli
