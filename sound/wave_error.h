#pragma once
// Everything that can go wrong while reading or writing a WAV file. The program
// turns these into its own message numbers (sound_strings.h).

namespace vk::sound {

enum class WaveError {
    ReadError,       // the sample data or its length could not be read in full
    NotRiff,         // the first tag is not "RIFF"
    Unsupported,     // "WAVE", "fmt ", a 16-byte format or "data" not where expected
    TooManyChannels, // more than two channels
    TooManyBits,     // more than 16 bits per sample
    OutOfMemory,     // a sample block could not be allocated
    CannotCreate,    // the output file could not be created
    WriteFailure,    // a write or the final rename did not complete
};

} // namespace vk::sound
