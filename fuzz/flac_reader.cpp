// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes given to the FLAC reader (libFLAC++ behind it) either load a sound or are refused with an
// error, without reading outside the input or allocating more than the input could fill;
// a sound that loads is saved back and must read again with the same samples.

#include <cstddef>
#include <cstdint>

#include "fuzz/sound_round_trip.h"
#include "sound/flac_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::fuzz::CheckSoundRoundTrip(vk::sound::ReadFlacFile, ".flac", data, size);
    return 0;
}
