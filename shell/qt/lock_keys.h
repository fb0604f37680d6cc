#pragma once
// Whether Caps Lock and Num Lock are on. Desktops give applications no portable way
// to ask, so we read the keyboard LEDs that the kernel exposes; tests supply their own.

#include <functional>

namespace vk {

enum class LockKey { CapsLock, NumLock };

using LockKeyReader = std::function<bool(LockKey)>;

// True when any keyboard's LED for the key is lit (/sys/class/leds/*::capslock).
bool ReadLockKeyLed(LockKey key);

} // namespace vk
