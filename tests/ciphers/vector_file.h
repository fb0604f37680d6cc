// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Known-answer files: records of "Name = value" lines, separated by blank
// lines; '#' starts a comment line. Hex fields are read with hexField.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vk::testing {

struct VectorRecord {
    int line = 0; // where the record starts, for failure messages
    std::map<std::string, std::string> fields;

    bool has(const std::string& name) const { return fields.count(name) != 0; }
    const std::string& text(const std::string& name) const;
    std::vector<std::uint8_t> hexField(const std::string& name) const;
    unsigned number(const std::string& name) const;
};

// Throws std::runtime_error when the file is missing or malformed.
std::vector<VectorRecord> ReadVectorFile(const std::string& path);

std::vector<std::uint8_t> FromHex(const std::string& hex);
std::string ToHex(const std::uint8_t* data, std::size_t size);

} // namespace vk::testing
