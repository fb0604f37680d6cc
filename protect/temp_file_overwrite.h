// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Overwrites a revealed file's temporary copy three times with random bytes before
// the caller deletes it, reporting progress whenever the whole percentage changes.

#include <filesystem>
#include <functional>
#include <string_view>

namespace vk {

struct StatusSink {
    std::function<void(std::string_view)> showStatus; // "Overwriting temporary file (pass 1: 0%)"
    std::function<void()> showRestingStatus;          // the program's idle text, at the end
};

// Silent when the file cannot be opened; a write failure ends only that pass.
// Each pass reaches the medium before the next starts.
void OverwriteTempFile(const std::filesystem::path& path, const StatusSink& status);

} // namespace vk
