// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The verbs of `veilkit`, one function each, and the dispatch over them.

#include <span>
#include <string>

#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/options.h"

namespace vk::cli {

// Everything after the program name.
ExitCode RunVeilkit(std::span<const std::string> arguments, Console& console);

ExitCode RunInfo(const Options& options, Console& console);
ExitCode RunCapacity(const Options& options, Console& console);
ExitCode RunHide(const Options& options, Console& console);
ExitCode RunReveal(const Options& options, Console& console);
ExitCode RunFill(const Options& options, Console& console);
ExitCode RunAnalyse(const Options& options, Console& console);
ExitCode RunCheck(const Options& options, Console& console);

} // namespace vk::cli
