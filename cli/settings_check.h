// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The settings file as veilkit reads it: which file, and the values in it that no
// program knows. The programs read an unknown value as the key's default, without
// a word; veilkit says so on standard error, once, with the value used instead,
// because a reveal under the wrong cipher just finds nothing.

#include "cli/console.h"
#include "cli/options.h"

namespace vk::cli {

// "veilkit: VEILKIT.INI: [Encryption] Algorithm=AES is not a value veilkit knows;
// IDEA is used instead", for each such key that the command uses (a flag such as
// --cipher overrides the key); with --verbose also the file's path.
void ReportSettingsProblems(const Options& options, Console& console);

} // namespace vk::cli
