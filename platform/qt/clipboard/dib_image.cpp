// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/clipboard/dib_image.h"

#include <cstring>
#include <limits>

#include "platform/le_bytes.h"

namespace vk {
namespace {

// Turns a packed bitmap block into a Qt image and back. Reading takes the header fields, checks
// them and the sizes they imply against the block, and only then copies the colour table and rows.
// Writing has InfoHeader allocate the whole zeroed block, then fills in table and pixels. Both
// directions share Stride for the row length, turn the rows over where needed and swap blue and
// red.
constexpr std::uint32_t kInfoHeaderSize = 40;

// Bytes per row, rounded up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which makes 4
// units or 16 bytes, the last one padding. The arithmetic is 64-bit so that a large width cannot
// overflow.
std::uint64_t Stride(std::uint64_t width, std::uint32_t bits) {
    return ((width * bits + 31) / 32) * 4;
}

// Sizes the block for header, table and pixels at once. Fields not set here stay 0, among them the
// compression at offset 16, which means uncompressed. A positive height marks the rows as
// bottom-up, the order PackedDibFromImage writes them in.
std::vector<std::uint8_t> InfoHeader(int width, int height, std::uint16_t bits, std::uint32_t colours,
                                     std::uint64_t imageSize) {
    std::vector<std::uint8_t> dib(kInfoHeaderSize + 4u * colours + imageSize, 0);
    PutU32(dib, 0, kInfoHeaderSize);
    PutU32(dib, 4, static_cast<std::uint32_t>(width));
    PutU32(dib, 8, static_cast<std::uint32_t>(height));
    PutU16(dib, 12, 1);
    PutU16(dib, 14, bits);
    PutU32(dib, 20, static_cast<std::uint32_t>(imageSize));
    PutU32(dib, 24, 2835); // 72 dots per inch
    PutU32(dib, 28, 2835);
    PutU32(dib, 32, colours);
    return dib;
}

} // namespace

QImage ImageFromPackedDib(std::span<const std::uint8_t> dib) {
    // Covers all the fixed fields read below, the last of which ends at byte 36.
    if (dib.size() < kInfoHeaderSize) {
        return {};
    }
    const std::uint32_t headerSize = GetU32(dib, 0);
    const auto width = static_cast<std::int32_t>(GetU32(dib, 4));
    const auto rawHeight = static_cast<std::int32_t>(GetU32(dib, 8));
    const std::uint16_t bits = GetU16(dib, 14);
    const std::uint32_t compression = GetU32(dib, 16);
    const std::uint32_t declaredColours = GetU32(dib, 32);
    if (headerSize < kInfoHeaderSize || headerSize > dib.size() || compression != 0 || width <= 0 || rawHeight == 0 ||
        rawHeight == std::numeric_limits<std::int32_t>::min()) {
        return {};
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        return {};
    }
    // A negative height means the first stored row is the top one.
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t{rawHeight} : rawHeight;
    // The limits of pictures in memory; they keep every product below in range.
    if (width > (1 << 20) || height > (1 << 20) || std::int64_t{width} * height > (std::int64_t{1} << 28)) {
        return {};
    }
    std::uint32_t colours = 0;
    if (bits <= 8) {
        const std::uint32_t full = 1u << bits;
        // A count of 0 stands for the full table, 16 entries at 4 bits. A larger count than the
        // pixel values can reach is refused.
        colours = declaredColours == 0 ? full : declaredColours;
        if (colours > full) {
            return {};
        }
    }
    // The table follows the header at its declared size, which may exceed 40. With 40 bytes and 16
    // colours the pixels start at 104. The 64-bit sum cannot wrap and slip past the size check.
    const std::uint64_t tableEnd = std::uint64_t{headerSize} + 4ull * colours;
    const std::uint64_t stride = Stride(static_cast<std::uint64_t>(width), bits);
    if (tableEnd + stride * static_cast<std::uint64_t>(height) > dib.size()) {
        return {};
    }
    const std::uint8_t* table = dib.data() + headerSize;
    const std::uint8_t* pixels = dib.data() + tableEnd;

    const int w = width;
    const int h = static_cast<int>(height);
    QImage image(w, h, bits == 24 ? QImage::Format_RGB888 : QImage::Format_Indexed8);
    if (image.isNull()) {
        return {};
    }
    if (bits <= 8) {
        QList<QRgb> palette(static_cast<qsizetype>(colours));
        for (std::uint32_t i = 0; i < colours; ++i) {
            // Table entries are stored blue, green, red and an unused byte.
            palette[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
        }
        image.setColorTable(palette);
    }
    for (int y = 0; y < h; ++y) {
        // Bottom-up rows are read from the end: with h = 3, image row 0 comes from stored row 2.
        const std::uint8_t* row = pixels + stride * static_cast<std::uint64_t>(topDown ? y : h - 1 - y);
        std::uint8_t* out = image.scanLine(y);
        // The loop stops at the width, so row padding is never copied.
        if (bits == 24) {
            for (int x = 0; x < w; ++x) {
                out[3 * x] = row[3 * x + 2];
                out[3 * x + 1] = row[3 * x + 1];
                out[3 * x + 2] = row[3 * x];
            }
            continue;
        }
        const unsigned perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is in the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by
            // 0, at 1 bit x = 0 shifts by 7.
            const unsigned shift = 8 - bits * (static_cast<unsigned>(x) % perByte + 1);
            unsigned index = (row[static_cast<unsigned>(x) / perByte] >> shift) & mask;
            // An index past a short colour table would make Qt read outside its table.
            if (index >= colours) {
                index = 0;
            }
            out[x] = static_cast<std::uint8_t>(index);
        }
    }
    return image;
}

std::vector<std::uint8_t> PackedDibFromImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    const int w = image.width();
    const int h = image.height();
    // An indexed image without colours has no table to store and takes the 24-bit way below.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0 && image.colorCount() <= 256) {
        const auto colours = static_cast<std::uint32_t>(image.colorCount());
        const std::uint64_t stride = Stride(static_cast<std::uint64_t>(w), 8);
        std::vector<std::uint8_t> dib = InfoHeader(w, h, 8, colours, stride * static_cast<std::uint64_t>(h));
        const QList<QRgb> palette = image.colorTable();
        for (std::uint32_t i = 0; i < colours; ++i) {
            dib[kInfoHeaderSize + 4 * i] = static_cast<std::uint8_t>(qBlue(palette[i]));
            dib[kInfoHeaderSize + 4 * i + 1] = static_cast<std::uint8_t>(qGreen(palette[i]));
            dib[kInfoHeaderSize + 4 * i + 2] = static_cast<std::uint8_t>(qRed(palette[i]));
        }
        std::uint8_t* pixels = dib.data() + kInfoHeaderSize + 4 * colours;
        for (int y = 0; y < h; ++y) {
            // Copies only the pixels; Qt's own row length may differ from the stride, and the
            // padding is already zero.
            std::memcpy(pixels + stride * static_cast<std::uint64_t>(h - 1 - y), image.constScanLine(y),
                        static_cast<std::size_t>(w));
        }
        return dib;
    }
    // Gives one layout to read from, three bytes in the order red, green, blue, whatever the
    // source format was.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const std::uint64_t stride = Stride(static_cast<std::uint64_t>(w), 24);
    std::vector<std::uint8_t> dib = InfoHeader(w, h, 24, 0, stride * static_cast<std::uint64_t>(h));
    std::uint8_t* pixels = dib.data() + kInfoHeaderSize;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = rgb.constScanLine(y);
        std::uint8_t* out = pixels + stride * static_cast<std::uint64_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return dib;
}

} // namespace vk
