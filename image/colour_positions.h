// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The carrier positions of a picture: one per colour byte of its 24-bit
// rendering, numbered in storage order (row 0 is the bottom row; within a row
// pixel by pixel, blue, green, red). Row pad bytes are never positions.
// A 24-bit picture keeps the bit in the byte itself; an 8-bit picture in the
// matching byte of the colour-table entry its pixel selects.

#include <cstddef>
#include <cstdint>

#include "platform/dib/picture.h"

namespace vk::image {

class ColourPositions {
public:
    explicit ColourPositions(const dib::Picture& picture)
        : m_rowBytes(3 * static_cast<std::uint32_t>(picture.width())), m_stride(picture.stride()),
          m_count(m_rowBytes * static_cast<std::uint32_t>(picture.height())) {}

    // N = width * height * 3; below 2^32 by the picture limits.
    std::uint32_t count() const noexcept { return m_count; }

    // 24 bits: offset of position m's byte in the pixel data.
    std::size_t byteOffset(std::uint32_t m) const noexcept {
        return static_cast<std::size_t>(m / m_rowBytes) * m_stride + m % m_rowBytes;
    }
    // 8 bits: offset of the index byte of position m's pixel, and its channel.
    std::size_t indexOffset(std::uint32_t m) const noexcept {
        return static_cast<std::size_t>(m / m_rowBytes) * m_stride + (m % m_rowBytes) / 3;
    }
    static int channel(std::uint32_t m) noexcept { return static_cast<int>(m % 3); }

private:
    std::uint32_t m_rowBytes;
    std::size_t m_stride;
    std::uint32_t m_count;
};

} // namespace vk::image
