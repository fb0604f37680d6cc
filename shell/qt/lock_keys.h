// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether Caps Lock and Num Lock are on. On an X display the keyboard extension's
// indicators say so, on virtual and remote displays too; elsewhere we read the
// keyboard LEDs that the kernel exposes. Tests supply their own reader.

#include <functional>
#include <optional>

namespace vk {

enum class LockKey { CapsLock, NumLock };

using LockKeyReader = std::function<bool(LockKey)>;

// The X keyboard's lock state; nothing when the application is not on an X display
// or the display has no keyboard extension.
std::optional<bool> ReadXkbLockState(LockKey key);

// True when any keyboard's LED for the key is lit (/sys/class/leds/*::capslock).
bool ReadLockKeyLed(LockKey key);

// The X keyboard's state where there is one, else the LEDs.
bool ReadLockKeyState(LockKey key);

} // namespace vk
