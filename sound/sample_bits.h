#pragma once
// Where the hidden bits live in a sound: each payload bit is the least significant bit
// of the first byte of one sample unit (the whole 8-bit sample, or the low byte of a
// 16-bit little-endian one), at the unit the position generator draws next. Byte i of
// the payload takes draws 8i+1 ... 8i+8 for its bits 0 ... 7.

#include <cstdint>
#include <span>

#include "protect/lowest_bit.h"
#include "sound/sound_store.h"

namespace vk::sound {

// The largest payload in bytes: floor(N / 8) - 8, negative for fewer than 64 units.
inline std::int32_t HiddenCapacity(const SoundStore& store) {
    return static_cast<std::int32_t>(store.unitCount() / 8) - 8;
}

// The positions the generator is opened over: 8 * C, so the last 64 units never carry bits.
inline std::uint32_t CarrierPositions(std::int32_t capacity) {
    return capacity > 0 ? 8u * static_cast<std::uint32_t>(capacity) : 0u;
}

// Calls report(p) with p = (i * 100) / size whenever that whole percentage changes,
// starting with 0.
class PercentProgress {
public:
    explicit PercentProgress(std::size_t size) : m_size(size) {}
    template <class Report>
    void at(std::size_t i, Report&& report) {
        const int p = static_cast<int>((static_cast<std::uint64_t>(i) * 100) / m_size);
        if (p != m_last) {
            m_last = p;
            report(p);
        }
    }

private:
    std::size_t m_size;
    int m_last = -1;
};

// Positions: anything with std::uint32_t Next(). Report: void(int percent).
// Matching moves a whole sample (8-bit ones are unsigned, wider ones signed).
template <class Positions, class Report>
void SpreadBits(std::span<std::uint8_t> samples, std::uint32_t unit, std::span<const std::uint8_t> payload,
                Positions& positions, Report&& report, BitChange change = BitChange::Overwrite) {
    if (change == BitChange::Match) {
        LowestBitSetter setter(change);
        PercentProgress progress(payload.size());
        for (std::size_t i = 0; i < payload.size(); ++i) {
            progress.at(i, report);
            for (int j = 0; j < 8; ++j) {
                std::uint8_t* low = &samples[static_cast<std::size_t>(positions.Next()) * unit];
                const unsigned bit = (payload[i] >> j) & 1u;
                if (unit == 1) {
                    setter.setUnsigned(*low, bit);
                } else {
                    setter.setSigned(low, unit, bit);
                }
            }
        }
        return;
    }
    PercentProgress progress(payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        progress.at(i, report);
        const std::uint8_t byte = payload[i];
        for (int j = 0; j < 8; ++j) {
            std::uint8_t& low = samples[static_cast<std::size_t>(positions.Next()) * unit];
            low = static_cast<std::uint8_t>((low & 0xFE) | ((byte >> j) & 1));
        }
    }
}

template <class Positions, class Report>
void GatherBits(std::span<const std::uint8_t> samples, std::uint32_t unit, std::span<std::uint8_t> into,
                Positions& positions, Report&& report) {
    PercentProgress progress(into.size());
    for (std::size_t i = 0; i < into.size(); ++i) {
        progress.at(i, report);
        std::uint8_t byte = 0;
        for (int j = 0; j < 8; ++j) {
            byte = static_cast<std::uint8_t>(byte | ((samples[static_cast<std::size_t>(positions.Next()) * unit] & 1) << j));
        }
        into[i] = byte;
    }
}

} // namespace vk::sound
