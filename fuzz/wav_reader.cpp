// Any bytes given to the WAV reader either load a sound or are refused with an error,
// without reading outside the input or allocating more than the input could fill.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::sound::SoundStore store;
    vk::sound::SpanReader reader(std::span<const std::uint8_t>(data, size));
    auto status = vk::sound::ReadWaveFile(store, reader, "fuzz.wav");
    (void)status;
    return 0;
}
