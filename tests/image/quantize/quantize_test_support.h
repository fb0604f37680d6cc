// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Pictures for the colour-reduction tests and a stand-in for the payload's bits.

#include <array>
#include <cstdint>
#include <set>

#include "image/quantize/sorted_colour_table.h"
#include "platform/dib/picture.h"

namespace vk::quantize::testing {

using Rgb = std::array<std::uint8_t, 3>;

// Pixel (x, y), y from the top, of a 24-bit picture.
inline Rgb Pixel24(const dib::Picture& p, std::int32_t x, std::int32_t y) {
    const auto row = p.row(p.height() - 1 - y);
    const std::size_t at = 3 * static_cast<std::size_t>(x);
    return {row[at + 2], row[at + 1], row[at]};
}

inline void SetPixel24(dib::Picture& p, std::int32_t x, std::int32_t y, Rgb c) {
    auto row = p.row(p.height() - 1 - y);
    const std::size_t at = 3 * static_cast<std::size_t>(x);
    row[at] = c[2];
    row[at + 1] = c[1];
    row[at + 2] = c[0];
}

template <class ColourFn>
dib::Picture Make24(std::int32_t w, std::int32_t h, ColourFn colour) {
    auto p = *dib::Picture::Create(w, h, 24, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            SetPixel24(p, x, y, colour(x, y));
        }
    }
    return p;
}

// An 8-bit picture whose table holds `colours` distinct colours spread over the
// cube, pixels in a noisy pattern that uses all of them.
inline dib::Picture MakePalettePicture(std::int32_t w, std::int32_t h, int colours) {
    auto p = *dib::BlankPicture(w, h, 8);
    for (int i = 0; i < colours; ++i) {
        const auto v = static_cast<std::uint32_t>(i) * 2654435761u;
        p.setColour(i, dib::RgbQuad{static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                                    static_cast<std::uint8_t>(v >> 24), 0});
    }
    std::uint32_t state = 12345;
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            state = state * 1103515245u + 12345u;
            const int smooth = (x * colours / w + y) % colours; // neighbours alike, like a real picture
            const int index = (state >> 16) % 4 == 0 ? static_cast<int>((state >> 8) % colours) : smooth;
            p.row(y)[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(index);
        }
    }
    return p;
}

inline std::set<std::uint32_t> Colours24(const dib::Picture& p) {
    std::set<std::uint32_t> out;
    for (std::int32_t y = 0; y < p.height(); ++y) {
        for (std::int32_t x = 0; x < p.width(); ++x) {
            const Rgb c = Pixel24(p, x, y);
            out.insert(ColourKey(c[0], c[1], c[2]));
        }
    }
    return out;
}

// Sets the low bit of `bits` colour bytes chosen by a fixed sequence, the way a
// payload does: the same bytes and places on every call.
inline void FakeEmbed(dib::Picture& p, std::uint32_t bits) {
    const std::uint64_t positions = std::uint64_t{3} * static_cast<std::uint64_t>(p.width()) * p.height();
    std::uint32_t state = 777;
    for (std::uint32_t i = 0; i < bits; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::uint64_t pos = (std::uint64_t{state} * 40503u + i * 2654435761u) % positions;
        const auto pixel = static_cast<std::int32_t>(pos / 3);
        const auto x = pixel % p.width();
        const auto y = pixel / p.width();
        auto& byte = p.row(y)[3 * static_cast<std::size_t>(x) + pos % 3];
        byte = static_cast<std::uint8_t>((byte & 0xFE) | ((state >> 13) & 1));
    }
}

} // namespace vk::quantize::testing
