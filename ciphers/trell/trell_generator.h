// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The key-driven generator of TRELL key setup: a CRC-32 register stepped
// with one key byte at a time, read through a mask with rejection.

#include <array>
#include <cstdint>
#include <span>

namespace vk::trell {

// The reflected CRC-32 table of polynomial 0xEDB88320.
const std::array<std::uint32_t, 256>& CrcTable() noexcept;

class Generator {
public:
    // The key must not be empty, and must stay alive and unchanged while the
    // generator is used.
    explicit Generator(std::span<const std::uint8_t> key) noexcept;
    ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // A value from 0 to n (n at most 255); draw(0) leaves the state alone.
    std::uint16_t draw(std::uint16_t n) noexcept;

    std::uint32_t crc() const noexcept { return m_crc; }
    std::uint16_t index() const noexcept { return m_index; }

private:
    std::span<const std::uint8_t> m_key;
    const std::array<std::uint32_t, 256>& m_table;
    std::uint32_t m_crc = 0xFFFFFFFFU;
    std::uint16_t m_index = 0;
};

} // namespace vk::trell
