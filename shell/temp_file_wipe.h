// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The three-pass overwrite of a revealed file's temporary copy, with its progress
// in the status bar.

#include <filesystem>

#include "shell/user_interface.h"

namespace vk {

void WipeTempFile(const std::filesystem::path& path, UserInterface& ui);

} // namespace vk
