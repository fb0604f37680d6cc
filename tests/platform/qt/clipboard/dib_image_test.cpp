// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Packed DIBs to Qt images and back: every depth the program holds, and blocks
// whose fields do not fit their bytes.
#include "platform/qt/clipboard/dib_image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vk::ImageFromPackedDib;
using vk::PackedDibFromImage;

// Writes the low byte first whatever the host's byte order: 2835, which is 0x0B13, becomes 13 0B
// 00 00 in hex. The caller must leave 4 bytes free from the given offset.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A bottom-up DIB of the given depth with `colours` table entries and rows of `stride` bytes.
std::vector<std::uint8_t> Dib(int width, int height, int bits, int colours, int stride) {
    // A negative height marks a top-down block, so sizes use its absolute value: Dib(1, -2, 24, 0,
    // 4) has 40 + 0 + 4 * 2 = 48 bytes.
    std::vector<std::uint8_t> dib(40 + 4 * colours + stride * std::abs(height), 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, static_cast<std::uint32_t>(width));
    Put32(dib, 8, static_cast<std::uint32_t>(height));
    dib[12] = 1;
    dib[14] = static_cast<std::uint8_t>(bits);
    Put32(dib, 20, static_cast<std::uint32_t>(stride * std::abs(height)));
    // The round-trip tests compare whole blocks, so these fields, the image size and the colour
    // count must equal what PackedDibFromImage writes.
    Put32(dib, 24, 2835);
    Put32(dib, 28, 2835);
    Put32(dib, 32, static_cast<std::uint32_t>(colours));
    return dib;
}

TEST(DibImage, TwentyFourBitRowsAreBottomUpAndBlueFirst) {
    // 2x2: stored row 0 is the bottom row.
    auto dib = Dib(2, 2, 24, 0, 8);
    const std::uint8_t bottom[] = {1, 2, 3, 4, 5, 6};
    const std::uint8_t top[] = {7, 8, 9, 10, 11, 12};
    std::memcpy(&dib[40], bottom, 6);
    // Each row holds 6 bytes of pixels and 2 of padding, so the second stored row starts at 40 +
    // 8.
    std::memcpy(&dib[48], top, 6);
    const QImage image = ImageFromPackedDib(dib);
    ASSERT_FALSE(image.isNull());
    // Top-left is stored as 7, 8, 9 in the order blue, green, red, hence red 9.
    EXPECT_EQ(image.pixel(0, 0), qRgb(9, 8, 7));
    EXPECT_EQ(image.pixel(1, 1), qRgb(6, 5, 4));

    EXPECT_EQ(PackedDibFromImage(image), dib) << "a 24-bit block survives the round trip byte for byte";
}

TEST(DibImage, TopDownBlockIsNotFlipped) {
    auto dib = Dib(1, -2, 24, 0, 4);
    dib[40 + 2] = 200; // first stored row is the top row
    const QImage image = ImageFromPackedDib(dib);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 0));
}

TEST(DibImage, PaletteDepthsIndexTheirTable) {
    struct Case {
        int bits;
        std::uint8_t firstByte; // pixels 0.. of the single row
        int expectedIndexOfPixel1;
    };
    // The leftmost pixel sits in the highest bits. At 1 bit, 01000000 gives pixel 1 the second
    // bit, 1; at 4 bits, 0x0A gives it the low half, 10; at 8 bits it has the next byte, 0.
    for (const Case c : {Case{1, 0b0100'0000, 1}, Case{4, 0x0A, 10}, Case{8, 0x00, 0}}) {
        SCOPED_TRACE(c.bits);
        const int colours = 1 << c.bits;
        auto dib = Dib(2, 1, c.bits, colours, 4);
        for (int i = 0; i < colours; ++i) {
            dib[40 + 4 * i + 2] = static_cast<std::uint8_t>(i); // red = index
        }
        dib[40 + 4 * colours] = c.firstByte;
        if (c.bits == 8) {
            dib[40 + 4 * colours + 1] = 0;
        }
        const QImage image = ImageFromPackedDib(dib);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(qRed(image.pixel(1, 0)), c.expectedIndexOfPixel1);
    }
}

TEST(DibImage, EightBitBlockKeepsItsTableThroughTheRoundTrip) {
    auto dib = Dib(3, 2, 8, 5, 4);
    for (int i = 0; i < 5; ++i) {
        dib[40 + 4 * i] = static_cast<std::uint8_t>(10 * i);
        dib[40 + 4 * i + 1] = static_cast<std::uint8_t>(20 * i);
        dib[40 + 4 * i + 2] = static_cast<std::uint8_t>(30 * i);
    }
    const std::uint8_t rows[] = {0, 1, 2, 0, 3, 4, 4, 0};
    // Pixels start after the header and five entries: 40 + 5 * 4 = 60. The fourth byte of each row
    // is padding and is zero, as the comparison at the end needs.
    std::memcpy(&dib[60], rows, sizeof rows);
    const QImage image = ImageFromPackedDib(dib);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    // The count must stay 5: a table filled up to 256 entries would make the block that comes back
    // longer than the 68 bytes that went in.
    EXPECT_EQ(image.colorCount(), 5);
    EXPECT_EQ(PackedDibFromImage(image), dib);
}

TEST(DibImage, IndexPastAShortTableReadsAsEntryZero) {
    auto dib = Dib(1, 1, 8, 2, 4);
    dib[40 + 2] = 77;  // entry 0 red
    dib[40 + 8] = 200; // pixel index beyond the 2-entry table
    const QImage image = ImageFromPackedDib(dib);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(qRed(image.pixel(0, 0)), 77);
}

TEST(DibImage, BlocksThatDoNotHoldAPictureGiveANullImage) {
    const auto good = Dib(4, 4, 24, 0, 12);
    ASSERT_FALSE(ImageFromPackedDib(good).isNull());

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Each case changes one field of a block that is accepted as it stands, so the refusal comes
    // from that field. With height 5 the rows need 40 + 5 * 12 = 100 bytes, and the block has 88.
    for (const Case c :
         {Case{"header size past the block", 0, 1000}, Case{"header too small", 0, 12}, Case{"zero width", 4, 0},
          Case{"negative width", 4, 0xFFFFFFFF}, Case{"huge height", 8, 0x7FFFFFFF}, Case{"compressed", 16, 1},
          Case{"16 bits", 14, 16}, Case{"rows past the end", 8, 5}}) {
        SCOPED_TRACE(c.what);
        auto dib = good;
        // The depth is a 16-bit field; a 32-bit write here would run on into the compression field
        // at 16.
        if (c.at == 14) {
            dib[14] = static_cast<std::uint8_t>(c.value);
        } else {
            Put32(dib, c.at, c.value);
        }
        EXPECT_TRUE(ImageFromPackedDib(dib).isNull());
    }
    // Four bits can index 16 entries. The block is long enough for all 17, so it is the count that
    // is refused, not the length.
    auto tooManyColours = Dib(1, 1, 4, 17, 4);
    EXPECT_TRUE(ImageFromPackedDib(tooManyColours).isNull());
    // One byte short of the 40-byte header.
    EXPECT_TRUE(ImageFromPackedDib(std::span(good).first(39)).isNull());
}

TEST(DibImage, ImagesWithAlphaOrFewBitsBecomeTwentyFourBits) {
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(10, 20, 30, 0));
    argb.setPixel(1, 0, qRgba(40, 50, 60, 255));
    const auto dib = PackedDibFromImage(argb);
    // Two pixels take 6 bytes, padded to 8.
    ASSERT_EQ(dib.size(), 40u + 8u);
    EXPECT_EQ(dib[14], 24);
    // Alpha is dropped, not blended: the fully transparent pixel keeps its colour, written blue
    // first as 30, 20, 10.
    const std::uint8_t expected[] = {30, 20, 10, 60, 50, 40};
    EXPECT_EQ(0, std::memcmp(&dib[40], expected, 6));
    EXPECT_TRUE(PackedDibFromImage(QImage()).empty());
}

} // namespace
