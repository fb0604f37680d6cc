// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Our reader and writer of profile ("INI") files with the classic semantics:
// sections and keys match without regard to case, the first match wins, a new
// key goes to the end of its section, an existing key is rewritten where it
// stands, a new section goes to the end of the file, and every other line is
// kept byte for byte.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The text of one profile file in memory.
class ProfileDocument {
public:
    ProfileDocument() = default;
    static ProfileDocument Parse(std::string_view text);
    std::string text() const;

    // The value of `key` in `section`, or `defaultValue` when either is missing,
    // cut to bufferSize - 1 characters as a fixed buffer would hold. Blanks around
    // the value and one pair of enclosing quotes are dropped.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::size_t bufferSize = 256) const;

    // Creates the section or the key when missing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string content; // without the line end
        std::string end;     // "\n", "\r\n" or "" for a last line without one
    };
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const; // index after the section's last line
    std::optional<std::size_t> findKey(std::size_t header, std::string_view key) const;
    std::string newlineStyle() const;

    std::vector<Line> m_lines;
};

// One profile file on disk. Reads take a shared lock (creating nothing), updates an exclusive one
// held from reading the old text to renaming the new one over it, on a lock file
// beside it, so programs ending together never tear or lose each other's edits.
class ProfileFile {
public:
    explicit ProfileFile(std::filesystem::path path);

    const std::filesystem::path& path() const noexcept { return m_path; }

    // A missing or unreadable file reads as empty.
    ProfileDocument Read() const;

    // Reads the file, applies `edit` and saves the result atomically when it
    // differs. False when the new file could not be written (the old one stays).
    bool Update(const std::function<void(ProfileDocument&)>& edit) const;

    // One key, as the platform's profile functions have it.
    std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                        std::size_t bufferSize = 256) const;
    bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path m_path;
};

// $XDG_CONFIG_HOME/veilkit/VEILKIT.INI, else ~/.config/veilkit/VEILKIT.INI. Nothing
// is created: the first Update makes the folder, private to the user.
std::filesystem::path SettingsFilePath();

} // namespace vk
