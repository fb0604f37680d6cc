// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The lowest two bits of every sample unit of a sound, four units a byte: what the
// windowed program keeps of the sound as it was read, beside the sound as it is now.
// A hide moves a unit by one at most (its lowest bit flipped, or one up or down when
// matching), and a move by one changes the lowest two bits by one modulo 4, even when
// it carries into the higher bytes. So the record and the sound as it is now give
// back every unit of the sound recorded: the difference of their lowest two bits is
// 0 (the same), 1 (moved up by one) or 3 (moved down by one).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vk::sound {

class LowBitsRecord {
public:
    // Records the units of `samples` (`unit` bytes each, little-endian; bytes after the
    // last whole unit are not units). Throws std::bad_alloc, and then keeps what it had.
    void Record(std::span<const std::uint8_t> samples, std::uint32_t unit);

    bool empty() const noexcept { return m_units == 0; }
    void clear() noexcept;
    // The record's own bytes.
    std::size_t byteSize() const noexcept { return m_bits.size(); }

    // How far unit `index` of `samples` has moved from the recorded one: -1, 0 or +1
    // (0 for a unit the record does not hold).
    int Moved(std::span<const std::uint8_t> samples, std::uint32_t unit, std::size_t index) const noexcept;

    // Gives every unit of `samples` that moved by one since it was recorded its
    // recorded value again. Nothing happens without a record.
    void Restore(std::span<std::uint8_t> samples, std::uint32_t unit) const noexcept;

private:
    unsigned recorded(std::size_t index) const noexcept { return (m_bits[index / 4] >> (2 * (index % 4))) & 3u; }

    std::vector<std::uint8_t> m_bits; // unit i in bits 2(i mod 4) and 2(i mod 4) + 1 of byte i / 4
    std::size_t m_units = 0;
};

} // namespace vk::sound
