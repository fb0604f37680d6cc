// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The 15-bit shift register that fills the key stream buffer before the
// passphrase is mixed in.

#include <cstdint>

namespace vk::zolt {

class Generator {
public:
    explicit constexpr Generator(std::uint16_t start) noexcept : m_state(start) {}

    // One step: the feedback is bit 0 XOR bit 1, shifted in at bit 14.
    constexpr std::uint16_t step() noexcept {
        const std::uint16_t feedback = (m_state ^ (m_state >> 1)) & 1U;
        m_state = static_cast<std::uint16_t>((m_state >> 1) | (feedback << 14));
        return m_state;
    }

    constexpr std::uint16_t state() const noexcept { return m_state; }

private:
    std::uint16_t m_state;
};

} // namespace vk::zolt
