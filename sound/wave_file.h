#pragma once
// Reading and writing the RIFF WAVE layout that the program accepts: "RIFF",
// "WAVE", a 16-byte "fmt " chunk and right after it the "data" chunk. Anything
// after the sample data is not read, so saving drops it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/result.h"
#include "sound/byte_reader.h"
#include "sound/sound_store.h"
#include "sound/sound_error.h"
#include "sound/wave_format.h"

namespace vk::sound {

inline constexpr std::size_t kWaveHeaderSize = 44;

// Reads a sound into the store. A failure in the header leaves the previous sound as it
// was; once the header has been accepted the previous sound is given up, so a later
// failure leaves the store empty. On success the hide flags are clear and fileTitle is set.
Status<SoundError> ReadWaveFile(SoundStore& store, ByteReader& file, std::string fileTitle);

// The 44-byte header for `dataLength` bytes of samples in `format`.
std::array<std::uint8_t, kWaveHeaderSize> WaveHeader(const WaveFormat& format, std::uint32_t dataLength);

// Writes header and samples through a temporary file renamed over the target, so a
// failed save never destroys an existing file.
Status<SoundError> WriteWaveFile(const std::filesystem::path& fileName, const WaveFormat& format,
                                std::span<const std::uint8_t> samples);

} // namespace vk::sound
