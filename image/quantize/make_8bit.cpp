// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/quantize/make_8bit.h"

#include <new>

#include "image/quantize/sorted_colour_table.h"

namespace vk::quantize {

// Converts in a single scan: the first sight of a colour hands out the next index and fills its
// table entry, and later pixels find that index through the sorted table. The first colour met
// gets 255, the second 254, and so on.
std::optional<dib::Picture> Make8BitPicture(const dib::Picture& truecolour) {
    if (truecolour.bitCount() != 24) {
        return std::nullopt;
    }
    auto result = dib::BlankPicture(truecolour.width(), truecolour.height(), 8);
    if (!result) {
        return std::nullopt;
    }
    std::optional<SortedColourTable> table;
    try {
        table.emplace(256);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    int nextIndex = 255;
    const std::int32_t width = truecolour.width();
    for (std::int32_t y = 0; y < truecolour.height(); ++y) {
        const auto in = truecolour.row(y);
        auto out = result->row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = 3 * static_cast<std::size_t>(x);
            const std::uint32_t key = ColourKey(in[at + 2], in[at + 1], in[at]);
            auto index = table->Find(key);
            if (!index) {
                // Index 0 goes to the 256th colour, so a negative value here means a 257th has
                // turned up.
                if (nextIndex < 0) {
                    return std::nullopt;
                }
                index = static_cast<std::uint32_t>(nextIndex--);
                table->Insert(key, *index);
                // The pixel bytes and RgbQuad both run blue, green, red, so they are copied
                // straight across.
                result->setColour(static_cast<int>(*index), dib::RgbQuad{in[at], in[at + 1], in[at + 2], 0});
            }
            out[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(*index);
        }
    }
    return result;
}

} // namespace vk::quantize
