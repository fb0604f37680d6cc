// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Progress told in whole percentages: each value once, however many steps lie
// between two of them. Every long loop (hiding, revealing, filling, reading and
// writing GIF files, colour mapping) reports through one of these.

#include <cstdint>
#include <optional>

namespace vk {

class WholePercent {
public:
    // `last` is taken as already told: -1 tells 0 first.
    explicit WholePercent(int last = -1) : m_last(last) {}

    // (done * 100) / total, rounded down, when it differs from the last value told.
    // `total` is not 0.
    std::optional<int> Next(std::uint64_t done, std::uint64_t total) {
        return Next(static_cast<int>(done * 100 / total));
    }
    std::optional<int> Next(int percent) {
        if (percent == m_last) {
            return std::nullopt;
        }
        m_last = percent;
        return percent;
    }

private:
    int m_last;
};

} // namespace vk
