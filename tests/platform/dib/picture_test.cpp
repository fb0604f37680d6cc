// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture block's layout and the services that make and convert pictures.

#include <gtest/gtest.h>

#include "platform/dib/palette.h"
#include "platform/dib/picture.h"

namespace vk::testing {
namespace {

TEST(Picture, BlankPictureLayout) {
    auto picture = dib::BlankPicture(5, 3);
    ASSERT_TRUE(picture.has_value());
    // A 40-byte header and 256 colour entries of 4 bytes come before the pixels: 40 + 1024 = 1064.
    EXPECT_EQ(picture->pixelOffset(), 1064u);
    // A row of 5 one-byte pixels is padded up to the next multiple of 4, hence 8.
    EXPECT_EQ(picture->stride(), 8u);
    EXPECT_EQ(picture->block().size(), 1064u + 8 * 3);
    EXPECT_EQ(dib::ColourTableSizeOf(*picture), 256);
    EXPECT_FALSE(dib::BlankPicture(0, 3).has_value());
    EXPECT_FALSE(dib::BlankPicture(1 << 15, 1 << 14).has_value()); // beyond the pixel limit
}

TEST(Picture, ColourTableSizeByTheFormatsRule) {
    EXPECT_EQ(dib::Picture::Create(1, 1, 1, 2)->colourTableSize(), 2);
    EXPECT_EQ(dib::Picture::Create(1, 1, 4, 16)->colourTableSize(), 16);
    EXPECT_EQ(dib::Picture::Create(1, 1, 8, 20)->colourTableSize(), 20);
    EXPECT_EQ(dib::Picture::Create(1, 1, 24, 0)->colourTableSize(), 0);
    // Entries past a short table read as zero and are never written.
    auto shortTable = dib::Picture::Create(2, 1, 8, 20);
    shortTable->setColour(30, {1, 2, 3, 0});
    EXPECT_EQ(shortTable->colour(30), dib::RgbQuad{});
}

TEST(Picture, ConvertToTwentyFourBitsThroughTheTable) {
    auto picture = dib::Picture::Create(3, 2, 4, 16);
    picture->setColour(1, {10, 20, 30, 0});
    picture->setColour(15, {1, 2, 3, 0});
    // The high half of a byte is the left pixel, so 0x1F gives 1 and then 15. The third pixel
    // comes from the next byte, still zero. Rows are stored bottom-up, so row 1 of 2 is the top
    // one.
    picture->row(1)[0] = 0x1F; // top row: pixels 1, 15, 0
    const auto converted = dib::ConvertPictureDepth(*picture, 24);
    ASSERT_TRUE(converted.has_value());
    const auto top = converted->row(1);
    // Three 24-bit pixels fill 9 bytes; the row's padding after them is left out of the
    // comparison.
    EXPECT_EQ(std::vector<std::uint8_t>(top.begin(), top.begin() + 9),
              (std::vector<std::uint8_t>{10, 20, 30, 1, 2, 3, 0, 0, 0}));
    // Going from 4 bits to 8 is refused, so callers have to check the result before using it.
    EXPECT_FALSE(dib::ConvertPictureDepth(*picture, 8).has_value());
}

TEST(Picture, PaletteForEveryDepth) {
    auto eight = dib::Picture::Create(1, 1, 8, 20);
    // With a table, the palette has as many entries as the table; a 24-bit picture has no table
    // and still gets a full 256.
    EXPECT_EQ(dib::PaletteFromPicture(*eight)->entries.size(), 20u);
    auto full = dib::Picture::Create(1, 1, 24, 0);
    EXPECT_EQ(dib::PaletteFromPicture(*full)->entries.size(), 256u);
}

} // namespace
} // namespace vk::testing
