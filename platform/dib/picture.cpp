// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/dib/picture.h"

#include <algorithm>
#include <new>

#include "platform/le_bytes.h"

namespace vk::dib {

namespace {

// Header field offsets of the 40-byte information header.
constexpr std::size_t kWidth = 4;
constexpr std::size_t kHeight = 8;
constexpr std::size_t kPlanes = 12;
constexpr std::size_t kBitCount = 14;
constexpr std::size_t kCompression = 16;
constexpr std::size_t kSizeImage = 20;
constexpr std::size_t kXPels = 24;
constexpr std::size_t kYPels = 28;
constexpr std::size_t kClrUsed = 32;
constexpr std::size_t kClrImportant = 36;

bool SupportedDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

// The header fields Create writes; resolution and important colours are not touched.
void WriteHeader(std::span<std::uint8_t> h, std::int32_t width, std::int32_t height, int bitsPerPixel, int tableSize,
                 std::size_t imageSize) {
    const int maxTable = bitsPerPixel == 24 ? 0 : (1 << bitsPerPixel);
    PutU32(h, 0, kInfoHeaderSize);
    PutU32(h, kWidth, static_cast<std::uint32_t>(width));
    PutU32(h, kHeight, static_cast<std::uint32_t>(height));
    PutU16(h, kPlanes, 1);
    PutU16(h, kBitCount, static_cast<std::uint16_t>(bitsPerPixel));
    PutU32(h, kCompression, 0);
    PutU32(h, kSizeImage, static_cast<std::uint32_t>(imageSize));
    // A full table is declared as 0, the format's "as many as the depth allows".
    PutU32(h, kClrUsed, tableSize == maxTable ? 0 : static_cast<std::uint32_t>(tableSize));
}

// The bytes of the block for this geometry; nothing when it is not supported.
std::optional<std::size_t> BlockSize(std::int32_t width, std::int32_t height, int bitsPerPixel, int tableSize) {
    if (!SupportedDepth(bitsPerPixel) || !DimensionsAllowed(width, height)) {
        return std::nullopt;
    }
    const int maxTable = bitsPerPixel == 24 ? 0 : (1 << bitsPerPixel);
    if (tableSize < 0 || tableSize > maxTable || (bitsPerPixel != 24 && tableSize == 0)) {
        return std::nullopt;
    }
    const std::size_t stride = *RowStride(width, bitsPerPixel);
    return kInfoHeaderSize + 4 * static_cast<std::size_t>(tableSize) + stride * static_cast<std::size_t>(height);
}

} // namespace

std::optional<Picture> Picture::Create(std::int32_t width, std::int32_t height, int bitsPerPixel, int tableSize) {
    const auto size = BlockSize(width, height, bitsPerPixel, tableSize);
    if (!size) {
        return std::nullopt;
    }
    Picture picture;
    try {
        picture.m_block.assign(*size, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const std::size_t imageSize = *size - kInfoHeaderSize - 4 * static_cast<std::size_t>(tableSize);
    WriteHeader(picture.m_block, width, height, bitsPerPixel, tableSize, imageSize);
    return picture;
}

std::optional<Picture> Picture::Adopt(UnfilledBytes& bytes, std::size_t front, std::int32_t width, std::int32_t height,
                                      int bitsPerPixel, int tableSize) {
    const auto size = BlockSize(width, height, bitsPerPixel, tableSize);
    if (!size || front > bytes.size() || bytes.size() - front < *size) {
        return std::nullopt;
    }
    Picture picture;
    bytes.resize(front + *size); // anything after the pixels goes; shrinking never reallocates
    picture.m_block = std::move(bytes);
    picture.m_front = front;
    const std::size_t imageSize = *size - kInfoHeaderSize - 4 * static_cast<std::size_t>(tableSize);
    WriteHeader(picture.block(), width, height, bitsPerPixel, tableSize, imageSize);
    return picture;
}

std::int32_t Picture::width() const noexcept {
    return GetI32(block(), kWidth);
}
std::int32_t Picture::height() const noexcept {
    return GetI32(block(), kHeight);
}
int Picture::bitCount() const noexcept {
    return GetU16(block(), kBitCount);
}
std::uint32_t Picture::compression() const noexcept {
    return GetU32(block(), kCompression);
}

int Picture::colourTableSize() const noexcept {
    const int bits = bitCount();
    if (bits > 8) {
        return 0;
    }
    const std::uint32_t used = GetU32(block(), kClrUsed);
    return used != 0 ? static_cast<int>(used) : (1 << bits);
}

std::size_t Picture::stride() const noexcept {
    return *RowStride(width(), bitCount());
}

std::size_t Picture::pixelOffset() const noexcept {
    return kInfoHeaderSize + 4 * static_cast<std::size_t>(colourTableSize());
}

std::span<std::uint8_t> Picture::pixels() noexcept {
    return block().subspan(pixelOffset());
}
std::span<const std::uint8_t> Picture::pixels() const noexcept {
    return block().subspan(pixelOffset());
}

std::span<std::uint8_t> Picture::row(std::int32_t storedRow) noexcept {
    return pixels().subspan(static_cast<std::size_t>(storedRow) * stride(), stride());
}
std::span<const std::uint8_t> Picture::row(std::int32_t storedRow) const noexcept {
    return pixels().subspan(static_cast<std::size_t>(storedRow) * stride(), stride());
}

RgbQuad Picture::colour(int index) const noexcept {
    if (index < 0 || index >= colourTableSize()) {
        return RgbQuad{};
    }
    const std::size_t at = kInfoHeaderSize + 4 * static_cast<std::size_t>(index);
    const auto b = block();
    return RgbQuad{b[at], b[at + 1], b[at + 2], b[at + 3]};
}

void Picture::setColour(int index, RgbQuad colour) noexcept {
    if (index < 0 || index >= colourTableSize()) {
        return;
    }
    const std::size_t at = kInfoHeaderSize + 4 * static_cast<std::size_t>(index);
    const auto b = block();
    b[at] = colour.blue;
    b[at + 1] = colour.green;
    b[at + 2] = colour.red;
    b[at + 3] = colour.reserved;
}

void Picture::setResolution(std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter) noexcept {
    PutU32(block(), kXPels, static_cast<std::uint32_t>(xPelsPerMeter));
    PutU32(block(), kYPels, static_cast<std::uint32_t>(yPelsPerMeter));
}

void Picture::setImportantColours(std::uint32_t count) noexcept {
    PutU32(block(), kClrImportant, count);
}

std::optional<Picture> BlankPicture(std::int32_t width, std::int32_t height, int bitCount) {
    if (bitCount != 8) {
        return std::nullopt;
    }
    return Picture::Create(width, height, 8, 256);
}

std::optional<Picture> DuplicatePicture(const Picture& picture) {
    try {
        return Picture(picture);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<Picture> ConvertPictureDepth(const Picture& source, int bitCount, std::uint32_t compression) {
    if (bitCount != 24 || compression != 0) {
        return std::nullopt;
    }
    if (source.bitCount() == 24) {
        return DuplicatePicture(source);
    }
    auto result = Picture::Create(source.width(), source.height(), 24, 0);
    if (!result) {
        return std::nullopt;
    }
    const std::uint8_t* header = source.block().data();
    std::copy(header + 24, header + 32, result->block().data() + 24); // keep the resolution
    const int bits = source.bitCount();
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (std::int32_t y = 0; y < source.height(); ++y) {
        const auto in = source.row(y);
        auto out = result->row(y);
        for (std::int32_t x = 0; x < source.width(); ++x) {
            const int shift = 8 - bits * (x % perByte + 1);
            const int index = (in[static_cast<std::size_t>(x / perByte)] >> shift) & mask;
            const RgbQuad c = source.colour(index);
            out[3 * static_cast<std::size_t>(x)] = c.blue;
            out[3 * static_cast<std::size_t>(x) + 1] = c.green;
            out[3 * static_cast<std::size_t>(x) + 2] = c.red;
        }
    }
    return result;
}

} // namespace vk::dib
