// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A bounded table from a colour (key red*65536 + green*256 + blue) to a value,
// kept sorted by key: binary search finds a colour, insertion moves the tail up
// one entry. Used wherever distinct colours are counted or indexed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vk::quantize {

constexpr std::uint32_t ColourKey(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

class SortedColourTable {
public:
    static constexpr std::size_t kDefaultCapacity = 2000;

    // Throws std::bad_alloc when the block cannot be had.
    explicit SortedColourTable(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity) {
        m_entries.reserve(capacity);
    }

    std::optional<std::uint32_t> Find(std::uint32_t key) const {
        const auto it = LowerBound(key);
        if (it != m_entries.end() && it->key == key) {
            return it->value;
        }
        return std::nullopt;
    }
    // False when the table is full (the colour is then not added).
    bool Insert(std::uint32_t key, std::uint32_t value) {
        if (full()) {
            return false;
        }
        m_entries.insert(LowerBound(key), Entry{key, value});
        return true;
    }
    std::size_t size() const noexcept { return m_entries.size(); }
    bool full() const noexcept { return m_entries.size() >= m_capacity; }

private:
    struct Entry {
        std::uint32_t key;
        std::uint32_t value;
    };
    std::vector<Entry>::const_iterator LowerBound(std::uint32_t key) const {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                [](const Entry& e, std::uint32_t k) { return e.key < k; });
    }

    std::size_t m_capacity;
    std::vector<Entry> m_entries;
};

} // namespace vk::quantize
