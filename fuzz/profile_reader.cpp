// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any text read as a settings file keeps every line byte for byte, and a key written
// into it reads back as written, however the file around it looks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profile_file.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Values the programs write: plain words and numbers, never blanks or quotes around them.
constexpr std::string_view kKeys[] = {"Algorithm", "Mode", "Use", "TRELLkeysize", "Dither", "Manual"};
constexpr std::string_view kSections[] = {"Encryption", "Quantize", "Drives"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vk::ProfileDocument document = vk::ProfileDocument::Parse(text);
    Require(document.text() == text);

    for (std::string_view section : kSections) {
        for (std::string_view key : kKeys) {
            const std::string value = document.GetString(section, key, "default", 16);
            Require(value.size() < 16);
        }
    }

    document.WriteString("Encryption", "Algorithm", "TRELL");
    document.WriteString("Quantize", "Dither", "None");
    const vk::ProfileDocument reread = vk::ProfileDocument::Parse(document.text());
    Require(reread.GetString("Encryption", "Algorithm", "") == "TRELL");
    Require(reread.GetString("Quantize", "Dither", "") == "None");
    return 0;
}
