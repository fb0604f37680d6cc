#pragma once
// Everything that can go wrong in the sound program's core, reading or writing a
// WAV file or hiding in and revealing from its samples, and the message each shows.

#include <string_view>

#include "shell/error_table.h"
#include "sound/sound_strings.h"

namespace vk::sound {

enum class SoundError {
    ReadError,       // the sample data or its length could not be read in full
    NotRiff,         // the first tag is not "RIFF"
    Unsupported,     // "WAVE", "fmt ", a 16-byte format or "data" not where expected
    TooManyChannels, // more than two channels
    TooManyBits,     // more than 16 bits per sample
    OutOfMemory,     // a sample block, the payload, an extraction block or the position map
    CannotCreate,    // the output file could not be created
    WriteFailure,    // a write or the final rename did not complete
    TooLarge,        // the padded payload exceeds the hidden capacity
    TooSmall,        // files of 16 bytes or fewer are refused
    NoHiddenFile,    // no header to read, or its length is not plausible
};

// One row per error, in the order above.
inline constexpr ErrorTable<SoundError, 11> kSoundErrors = {{
    {SoundError::ReadError, IDS_READ_ERROR},
    {SoundError::NotRiff, IDS_NOT_WAVE},
    {SoundError::Unsupported, IDS_UNSUPPORTED},
    {SoundError::TooManyChannels, IDS_TOO_MANY_CHANNELS},
    {SoundError::TooManyBits, IDS_TOO_MANY_BITS},
    {SoundError::OutOfMemory, IDS_OUT_OF_MEMORY},
    {SoundError::CannotCreate, IDS_CANNOT_CREATE},
    {SoundError::WriteFailure, IDS_WRITE_FAILURE},
    {SoundError::TooLarge, IDS_TOO_LARGE},
    {SoundError::TooSmall, IDS_TOO_SMALL},
    {SoundError::NoHiddenFile, IDS_NO_HIDDEN_FILE},
}};
static_assert(InEnumOrder(kSoundErrors));

// The string-table number for an error.
constexpr int MessageNumberOf(SoundError error) {
    return MessageNumberIn(kSoundErrors, error);
}

// The message text of an error; for the command line.
inline std::string_view MessageTextOf(SoundError error) {
    return MessageTextIn(SoundProgramStrings(), MessageNumberOf(error));
}

} // namespace vk::sound
