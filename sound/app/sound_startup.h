// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The sound program's start-up: the window, and the sound named on the command line
// opened once the window is up.

#include <QString>

#include <memory>
#include <optional>

namespace vk::sound {

class SoundMainWindow;

std::unique_ptr<SoundMainWindow> StartSoundProgram(const std::optional<QString>& sound = std::nullopt);

} // namespace vk::sound
