#include "sound/wave_file.h"

#include <cstring>
#include <new>

#include "platform/atomic_file.h"
#include "platform/le_bytes.h"

namespace vk::sound {
namespace {

enum class TagRead { Match, Mismatch, Failed };

// Tags compare as exactly four case-sensitive characters; a tag cut short by the end
// of the file simply does not match.
TagRead ReadTag(ByteReader& file, const char (&tag)[5]) {
    char got[4] = {};
    const auto n = file.read(got, sizeof got);
    if (!n) {
        return TagRead::Failed;
    }
    return (*n == 4 && std::memcmp(got, tag, 4) == 0) ? TagRead::Match : TagRead::Mismatch;
}

// A 32-bit little-endian field; nullopt when the read failed or was cut short.
std::optional<std::uint32_t> ReadU32(ByteReader& file) {
    std::uint8_t b[4] = {};
    const auto n = file.read(b, sizeof b);
    if (!n || *n != 4) {
        return std::nullopt;
    }
    return GetU32(b, 0);
}

Failure<SoundError> TagFailure(TagRead r, SoundError mismatch) {
    return Fail(r == TagRead::Failed ? SoundError::ReadError : mismatch);
}

} // namespace

Status<SoundError> ReadWaveFile(SoundStore& store, ByteReader& file, std::string fileTitle) {
    if (auto r = ReadTag(file, "RIFF"); r != TagRead::Match) {
        return TagFailure(r, SoundError::NotRiff);
    }
    std::uint8_t riffLength[4];
    if (!file.read(riffLength, sizeof riffLength)) {
        return Fail(SoundError::ReadError);
    }
    if (auto r = ReadTag(file, "WAVE"); r != TagRead::Match) {
        return TagFailure(r, SoundError::Unsupported);
    }
    if (auto r = ReadTag(file, "fmt "); r != TagRead::Match) {
        return TagFailure(r, SoundError::Unsupported);
    }
    if (ReadU32(file) != 16u) {
        return Fail(SoundError::Unsupported);
    }
    std::array<std::uint8_t, WaveFormat::kSize> raw{};
    const auto got = file.read(raw.data(), raw.size());
    if (!got) {
        return Fail(SoundError::ReadError);
    }
    if (*got != raw.size()) {
        return Fail(SoundError::Unsupported);
    }
    const WaveFormat format(raw);
    if (format.channels() > 2) {
        return Fail(SoundError::TooManyChannels);
    }
    if (format.bitsPerSample() > 16) {
        return Fail(SoundError::TooManyBits);
    }
    // No channel or no bits would leave nothing to draw or to hide in.
    if (format.channels() == 0 || format.bitsPerSample() == 0) {
        return Fail(SoundError::Unsupported);
    }
    if (auto r = ReadTag(file, "data"); r != TagRead::Match) {
        return TagFailure(r, SoundError::Unsupported);
    }

    // The header is accepted: the previous sound goes.
    store.release();
    store.format = format;

    const auto length = ReadU32(file);
    if (!length) {
        return Fail(SoundError::ReadError);
    }
    // An empty data chunk holds nothing to hide in or play.
    if (*length == 0) {
        return Fail(SoundError::Unsupported);
    }
    // Refused before allocating: a claim beyond the end of the file can never be read.
    if (*length > file.remaining()) {
        return Fail(SoundError::ReadError);
    }
    try {
        store.originalSamples.resize(*length);
        store.alteredSamples.resize(*length);
    } catch (const std::bad_alloc&) {
        store.release();
        return Fail(SoundError::OutOfMemory);
    }
    const auto read = file.read(store.originalSamples.data(), *length);
    if (!read || *read != *length) {
        store.release();
        return Fail(SoundError::ReadError);
    }
    std::memcpy(store.alteredSamples.data(), store.originalSamples.data(), *length);
    store.dataLength = *length;
    store.fileTitle = std::move(fileTitle);
    store.hasHiddenFile = false;
    store.alteredSaved = false;
    return Done{};
}

std::array<std::uint8_t, kWaveHeaderSize> WaveHeader(const WaveFormat& format, std::uint32_t dataLength) {
    std::array<std::uint8_t, kWaveHeaderSize> h{};
    std::memcpy(&h[0], "RIFF", 4);
    PutU32(h, 4, dataLength + 36);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    PutU32(h, 16, 16);
    std::memcpy(&h[20], format.raw().data(), WaveFormat::kSize);
    std::memcpy(&h[36], "data", 4);
    PutU32(h, 40, dataLength);
    return h;
}

Status<SoundError> WriteWaveFile(const std::filesystem::path& fileName, const WaveFormat& format,
                                std::span<const std::uint8_t> samples) {
    // The length fields are 32 bits wide and the RIFF length adds 36 to the data length.
    if (samples.size() > 0xFFFFFFFFu - 36) {
        return Fail(SoundError::WriteFailure);
    }
    AtomicFileWriter writer(fileName);
    if (!writer.ok()) {
        return Fail(SoundError::CannotCreate);
    }
    const auto header = WaveHeader(format, static_cast<std::uint32_t>(samples.size()));
    if (!writer.write(header) || !writer.write(samples) || !writer.commit()) {
        return Fail(SoundError::WriteFailure);
    }
    return Done{};
}

} // namespace vk::sound
