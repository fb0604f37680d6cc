// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/temp_file_wipe.h"

#include "protect/temp_file_overwrite.h"

namespace vk {

// Adapts `ui` to the two callbacks OverwriteTempFile reports through. Both hold it by reference,
// so `ui` must outlive every use of `sink`.
void WipeTempFile(const std::filesystem::path& path, UserInterface& ui) {
    StatusSink sink;
    sink.showStatus = [&ui](std::string_view text) { ui.ShowStatus(text); };
    sink.showRestingStatus = [&ui] { ui.ShowRestingStatus(); };
    OverwriteTempFile(path, sink);
}

} // namespace vk
