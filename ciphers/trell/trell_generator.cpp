// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ciphers/trell/trell_generator.h"

#include <bit>
#include <string.h> // explicit_bzero

namespace vk::trell {
namespace {

constexpr std::array<std::uint32_t, 256> BuildCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1U) != 0 ? (value >> 1) ^ 0xEDB88320U : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = BuildCrcTable();

// After this many rejected attempts a draw folds the value into range
// instead, so every draw ends.
constexpr unsigned kAttemptsBeforeFold = 97;

} // namespace

const std::array<std::uint32_t, 256>& CrcTable() noexcept {
    return kCrcTable;
}

Generator::Generator(std::span<const std::uint8_t> key) noexcept : m_key(key), m_table(kCrcTable) {}

Generator::~Generator() {
    explicit_bzero(&m_crc, sizeof m_crc);
    explicit_bzero(&m_index, sizeof m_index);
}

std::uint16_t Generator::draw(std::uint16_t n) noexcept {
    if (n == 0) {
        return 0;
    }
    // The smallest 2^k - 1 that is at least n.
    const auto mask = static_cast<std::uint16_t>((1U << std::bit_width(n)) - 1U);
    for (unsigned attempt = 1;; ++attempt) {
        m_crc = (m_crc >> 8) ^ m_table[(m_crc ^ m_key[m_index]) & 0xFFU];
        if (++m_index >= m_key.size()) {
            m_index = 0;
        }
        auto r = static_cast<std::uint16_t>(m_crc & mask);
        if (attempt > kAttemptsBeforeFold && r > n) {
            r = static_cast<std::uint16_t>(r - n);
        }
        if (r <= n) {
            return r;
        }
    }
}

} // namespace vk::trell
