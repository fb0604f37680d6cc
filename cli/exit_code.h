// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What veilkit's exit status tells a script; --help, the man page and the README
// list the same numbers.

namespace vk::cli {

enum class ExitCode : int {
    Success = 0,
    Failure = 1,       // the operation failed (a file, its format, the capacity...); a message said why
    Usage = 2,         // the command line was wrong
    NothingHidden = 3, // reveal found no file: a wrong passphrase, another cipher or mode, or none hidden
};

} // namespace vk::cli
