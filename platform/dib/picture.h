// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A picture in memory: one packed DIB block laid out as the published bitmap
// format defines it (40-byte information header, colour table of 4-byte
// blue-green-red-reserved entries, bottom-up pixel rows padded to 4 bytes).
//
// Invariant, kept by every way of making a Picture: the block holds a valid
// 40-byte header of 1, 4, 8 or 24 bits per pixel within the limits of
// geometry.h, uncompressed, with its whole colour table and all pixel rows.
// Pixel routines may therefore index the block without further checks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "platform/dib/geometry.h"
#include "platform/unfilled_bytes.h"

namespace vk::dib {

struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
    bool operator==(const RgbQuad&) const = default;
};

class Picture {
public:
    Picture(const Picture&) = default;
    Picture& operator=(const Picture&) = default;
    // A picture moved from holds no block and nothing in front of it.
    Picture(Picture&& other) noexcept
        : m_block(std::move(other.m_block)), m_front(std::exchange(other.m_front, std::size_t{0})) {}
    Picture& operator=(Picture&& other) noexcept {
        if (this != &other) {
            m_block = std::move(other.m_block);
            m_front = std::exchange(other.m_front, std::size_t{0});
        }
        return *this;
    }
    ~Picture() = default;

    // A zero-filled picture (colour table of tableSize entries, all black).
    // Empty when the dimensions or depth are not supported or memory is short.
    static std::optional<Picture> Create(std::int32_t width, std::int32_t height, int bitsPerPixel, int tableSize);

    std::int32_t width() const noexcept;
    std::int32_t height() const noexcept;
    int bitCount() const noexcept;
    std::uint32_t compression() const noexcept; // header byte 16; always 0 for our pictures
    // Entries in the colour table: the count the header declares, else 2, 16 or
    // 256 for 1-, 4- and 8-bit pictures; 0 for 24 bits.
    int colourTableSize() const noexcept;
    std::size_t stride() const noexcept;

    // A picture made of the block that starts `front` bytes into `bytes` (a BMP file read
    // whole, its 14-byte file header in front), with no copy of the pixels. The block's
    // header is made the one Create writes, other than resolution and important colours;
    // the colour table and pixel rows are used as they are. Empty, with `bytes` left
    // alone, when the geometry is not supported or `bytes` is too short for it.
    static std::optional<Picture> Adopt(UnfilledBytes& bytes, std::size_t front, std::int32_t width,
                                        std::int32_t height, int bitsPerPixel, int tableSize);

    std::span<std::uint8_t> block() noexcept { return std::span(m_block).subspan(m_front); }
    std::span<const std::uint8_t> block() const noexcept { return std::span(m_block).subspan(m_front); }
    std::span<std::uint8_t> pixels() noexcept;
    std::span<const std::uint8_t> pixels() const noexcept;
    // Stored row r (row 0 is the bottom row of the picture), stride bytes.
    std::span<std::uint8_t> row(std::int32_t storedRow) noexcept;
    std::span<const std::uint8_t> row(std::int32_t storedRow) const noexcept;

    std::size_t pixelOffset() const noexcept; // byte of the first pixel row in the block
    RgbQuad colour(int index) const noexcept; // entries past the table read as zero
    void setColour(int index, RgbQuad colour) noexcept;

    // Header fields a round trip keeps (resolution, important colours).
    void setResolution(std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter) noexcept;
    void setImportantColours(std::uint32_t count) noexcept;

private:
    Picture() = default;
    UnfilledBytes m_block;   // the block from m_front on
    std::size_t m_front = 0; // bytes in front of the block (an adopted file's header)
};

inline std::uint16_t ColourTableSizeOf(const Picture& picture) noexcept {
    return static_cast<std::uint16_t>(picture.colourTableSize());
}

// A new 8-bit picture with a 256-entry colour table at byte 40 and pixel rows
// at byte 1064. Empty when the dimensions are not supported or memory is short.
std::optional<Picture> BlankPicture(std::int32_t width, std::int32_t height, int bitCount = 8);

// A copy of the whole block; empty when memory is short.
std::optional<Picture> DuplicatePicture(const Picture& picture);

// A new picture at 24 bits per pixel (the only depth asked for); empty when
// the depth is not supported or memory is short.
std::optional<Picture> ConvertPictureDepth(const Picture& picture, int bitCount, std::uint32_t compression = 0);

} // namespace vk::dib
