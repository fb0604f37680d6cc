#pragma once
// The 16-byte PCM format block of a RIFF WAVE file, kept byte for byte as read so
// that it can be written back and handed to the output device unchanged.

#include <array>
#include <cstdint>

#include "platform/le_bytes.h"

namespace vk::sound {

class WaveFormat {
public:
    static constexpr std::size_t kSize = 16;

    WaveFormat() = default;
    explicit WaveFormat(const std::array<std::uint8_t, kSize>& raw) : m_raw(raw) {}

    const std::array<std::uint8_t, kSize>& raw() const noexcept { return m_raw; }

    std::uint16_t formatTag() const noexcept { return u16(0); }
    std::uint16_t channels() const noexcept { return u16(2); }
    std::uint32_t sampleRate() const noexcept { return u32(4); }
    std::uint32_t bytesPerSecond() const noexcept { return u32(8); }
    std::uint16_t blockAlign() const noexcept { return u16(12); }
    std::uint16_t bitsPerSample() const noexcept { return u16(14); }

    // One sample of one channel: a byte up to 8 bits, else a 16-bit little-endian word.
    std::uint32_t sampleUnit() const noexcept { return bitsPerSample() <= 8 ? 1 : 2; }
    bool isMono() const noexcept { return channels() == 1; }
    // Only a channel count of exactly 2 interleaves; anything else is drawn frame by unit.
    std::uint32_t frameSize() const noexcept { return sampleUnit() * (channels() == 2 ? 2 : 1); }

    // Builds a PCM block; used by tests and by callers that synthesise sounds.
    static WaveFormat Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

private:
    std::uint16_t u16(std::size_t at) const noexcept { return GetU16(m_raw, at); }
    std::uint32_t u32(std::size_t at) const noexcept { return GetU32(m_raw, at); }

    std::array<std::uint8_t, kSize> m_raw{};
};

inline WaveFormat WaveFormat::Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    std::array<std::uint8_t, kSize> raw{};
    const std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
    const std::uint32_t perSecond = rate * align;
    PutU16(raw, 0, 1);
    PutU16(raw, 2, channels);
    PutU32(raw, 4, rate);
    PutU32(raw, 8, perSecond);
    PutU16(raw, 12, align);
    PutU16(raw, 14, bits);
    return WaveFormat(raw);
}

} // namespace vk::sound
