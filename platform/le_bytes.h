// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Little-endian field access inside byte buffers; callers check the bounds.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vk {

// Fields are put together and taken apart byte by byte with shifts, so host byte order does not
// matter and the offset needs no alignment. The bytes 34 12 read as 0x1234, and PutU16 stores that
// value in the same order.
inline std::uint16_t GetU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t GetU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// The same four bytes taken as two's complement: FF FF FF FF gives -1.
inline std::int32_t GetI32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(GetU32(b, at));
}
inline void PutU16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

} // namespace vk
