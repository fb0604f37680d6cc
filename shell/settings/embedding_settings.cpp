// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/embedding_settings.h"

#include "platform/profile_file.h"

namespace vk {

namespace {

constexpr const char* kEmbedding = "Embedding";
constexpr const char* kMatching = "Matching";

} // namespace

BitChange LoadBitChange(const std::filesystem::path& file) {
    const ProfileDocument document = ProfileFile(file).Read();
    return document.GetString(kEmbedding, kMatching, "No", 16) == "Yes" ? BitChange::Match : BitChange::Overwrite;
}

bool SaveBitChange(const std::filesystem::path& file, BitChange change) {
    return ProfileFile(file).Update([&](ProfileDocument& document) {
        document.WriteString(kEmbedding, kMatching, change == BitChange::Match ? "Yes" : "No");
    });
}

BitChange LoadBitChange() {
    return LoadBitChange(SettingsFilePath());
}

bool SaveBitChange(BitChange change) {
    return SaveBitChange(SettingsFilePath(), change);
}

} // namespace vk
