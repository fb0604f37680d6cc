// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Looks for secret byte strings in the writable memory of this process: heap, stacks,
// anonymous mappings and the data of every loaded library. The test never holds a secret
// in the clear: needles are kept masked and unmasked byte by byte while comparing.

#include <cstdint>
#include <string>
#include <vector>

namespace vk::secrets {

inline constexpr std::uint8_t kMask = 0x5A;

struct MaskedNeedle {
    std::string name;
    std::vector<std::uint8_t> masked; // each byte XOR kMask
};

struct Sighting {
    std::string needle;
    std::string region;         // the mapping's line from /proc/self/maps
    std::uintptr_t address = 0; // where the first copy in that mapping starts
};

std::vector<Sighting> ScanWritableMemory(const std::vector<MaskedNeedle>& needles);

} // namespace vk::secrets
