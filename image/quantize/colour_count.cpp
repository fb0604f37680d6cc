// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/quantize/colour_count.h"

#include <new>

#include "image/quantize/sorted_colour_table.h"

namespace vk::quantize {

// Counts distinct colours by entering each new colour key in a sorted table, and turns the count
// into display text. The scan stops as soon as the table is full, so kCountLimit stands for
// exactly 2000 colours as well as for more.
int CountColours(const dib::Picture& truecolour) {
    std::optional<SortedColourTable> table;
    try {
        table.emplace(kCountLimit);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const std::int32_t width = truecolour.width();
    for (std::int32_t y = 0; y < truecolour.height(); ++y) {
        const auto row = truecolour.row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            // Three bytes a pixel, blue first, while ColourKey takes red first.
            const std::size_t at = 3 * static_cast<std::size_t>(x);
            const std::uint32_t key = ColourKey(row[at + 2], row[at + 1], row[at]);
            if (!table->Find(key)) {
                // Only the key matters here; the stored value is not read.
                table->Insert(key, 0);
                if (table->full()) {
                    return kCountLimit;
                }
            }
        }
    }
    return static_cast<int>(table->size());
}

std::string CountText(int count) {
    if (count == kCountLimit) {
        return ">=" + std::to_string(kCountLimit);
    }
    if (count == -1) {
        return "too many";
    }
    return std::to_string(count);
}

} // namespace vk::quantize
