// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A heap block of substitution tables that zeroes itself before it is freed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string.h> // explicit_bzero

namespace vk::trell {

class TableBlock {
public:
    TableBlock() noexcept = default;
    ~TableBlock() { release(); }
    TableBlock(const TableBlock&) = delete;
    TableBlock& operator=(const TableBlock&) = delete;

    // Replaces the block by a zeroed one of size bytes; false (and no block)
    // when memory runs out.
    bool allocate(std::size_t size) noexcept {
        release();
        try {
            m_bytes = std::make_unique<std::uint8_t[]>(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_size = size;
        return true;
    }

    void release() noexcept {
        if (m_bytes) {
            explicit_bzero(m_bytes.get(), m_size);
            m_bytes.reset();
        }
        m_size = 0;
    }

    std::uint8_t* data() noexcept { return m_bytes.get(); }
    const std::uint8_t* data() const noexcept { return m_bytes.get(); }
    std::size_t size() const noexcept { return m_size; }
    explicit operator bool() const noexcept { return m_bytes != nullptr; }

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size = 0;
};

} // namespace vk::trell
