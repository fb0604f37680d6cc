// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/settings.h"

#include "platform/profile_file.h"

#include <string>

namespace vk {

namespace {

constexpr const char* kEncryption = "Encryption";
constexpr std::size_t kValueBuffer = 256;

std::int16_t ReadKeyBits(const std::string& v) {
    for (std::int16_t bits : kTrellKeySizes) {
        if (v == std::to_string(bits)) {
            return bits;
        }
    }
    return 128;
}

UsePolicy ReadPolicy(const std::string& v) {
    if (v == "No") {
        return POLICY_NEVER;
    }
    if (v == "Yes") {
        return POLICY_ALWAYS;
    }
    return POLICY_PROMPT;
}

const char* PolicyWord(UsePolicy p) {
    switch (p) {
    case POLICY_ALWAYS:
        return "Yes";
    case POLICY_NEVER:
        return "No";
    default:
        return "Prompt";
    }
}

} // namespace

void LoadSettings(const std::filesystem::path& file, CipherSettings& cipher, const ReadSections& more) {
    const ProfileDocument document = ProfileFile(file).Read();
    auto read = [&](const char* section, const char* key, const char* fallback) {
        return document.GetString(section, key, fallback, kValueBuffer);
    };
    cipher.algorithm = AlgorithmFromLabel(read(kEncryption, "Algorithm", "IDEA")).value_or(ALG_IDEA);
    cipher.mode = ModeFromLabel(read(kEncryption, "Mode", "PCBC")).value_or(MODE_PCBC);
    cipher.trellKeyBits = ReadKeyBits(read(kEncryption, "TRELLkeysize", "128"));
    cipher.usePolicy = ReadPolicy(read(kEncryption, "Use", "Prompt"));
    if (more) {
        more(document);
    }
}

bool SaveSettings(const std::filesystem::path& file, const CipherSettings& cipher, const WriteSections& more) {
    // One locked read-modify-write for all keys, so another program's save
    // cannot slip in between two of ours.
    return ProfileFile(file).Update([&](ProfileDocument& document) {
        document.WriteString(kEncryption, "Algorithm", AlgorithmLabel(cipher.algorithm));
        document.WriteString(kEncryption, "Mode", ModeLabel(cipher.mode));
        document.WriteString(kEncryption, "Use", PolicyWord(cipher.usePolicy));
        document.WriteString(kEncryption, "TRELLkeysize", std::to_string(cipher.trellKeyBits));
        if (more) {
            more(document);
        }
    });
}

void LoadSettings(CipherSettings& cipher, const ReadSections& more) {
    LoadSettings(SettingsFilePath(), cipher, more);
}

bool SaveSettings(const CipherSettings& cipher, const WriteSections& more) {
    return SaveSettings(SettingsFilePath(), cipher, more);
}

} // namespace vk
