// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Random fill for free sectors: an MD5 hash chain seeded from a line of keystrokes.

#include "platform/secure_memory.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vk::disk {

class GarbageGenerator {
public:
    GarbageGenerator() = default;
    ~GarbageGenerator() { SecureWipe(m_state.data(), m_state.size()); }
    GarbageGenerator(const GarbageGenerator&) = delete;
    GarbageGenerator& operator=(const GarbageGenerator&) = delete;

    // The state becomes MD5 of the line's bytes (an empty line is allowed).
    void Seed(std::string_view line);
    // Seeds from 16 bytes of the system's random source; false when it could not be read.
    bool SeedFromSystem();
    // state := MD5(state); the new state is the block.
    void NextGarbageBlock(std::span<std::uint8_t, 16> out);
    // 32 successive blocks at offsets 0, 16, ..., 496.
    void FillSector(std::span<std::uint8_t, 512> sector);

    const std::array<std::uint8_t, 16>& state() const noexcept { return m_state; }

private:
    std::array<std::uint8_t, 16> m_state{};
};

} // namespace vk::disk
