// Any bytes given to the AIFF and AIFF-C reader either load a sound or are refused with an
// error, without reading outside the input or allocating more than the input could fill;
// a sound that loads is saved back and must read again with the same samples.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/reveal_input.h"
#include "platform/file_bytes.h"
#include "sound/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::sound::SoundStore store;
    vk::sound::SpanReader reader(std::span<const std::uint8_t>(data, size));
    if (!vk::sound::ReadAiffFile(store, reader, "fuzz.aiff").ok()) {
        return 0;
    }
    const auto saved = vk::fuzz::ScratchFolder() / "saved.aiff";
    VK_FUZZ_REQUIRE(vk::sound::WriteSoundFile(saved, store, store.alteredSamples).ok());
    const auto bytes = vk::ReadRegularFile(saved);
    VK_FUZZ_REQUIRE(bytes.ok());
    vk::sound::SoundStore again;
    vk::sound::SpanReader second(*bytes);
    VK_FUZZ_REQUIRE(vk::sound::ReadSoundFile(again, second, "again").ok());
    VK_FUZZ_REQUIRE(again.originalSamples == store.originalSamples);
    return 0;
}
