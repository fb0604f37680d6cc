// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/ciphers/vector_file.h"

#include <fstream>
#include <stdexcept>

namespace vk::testing {
namespace {

// Also strips '\r', so lines with Windows endings read the same. An all-blank line must return
// early, because substr would throw on a start of npos.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Throws rather than returning a marker value, so FromHex needs no check of its own.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    throw std::runtime_error(std::string("not a hex digit: ") + c);
}

} // namespace

// The reference points into fields, so it is valid only while the record and that entry exist.
const std::string& VectorRecord::text(const std::string& name) const {
    const auto it = fields.find(name);
    if (it == fields.end()) {
        throw std::runtime_error("record at line " + std::to_string(line) + " has no " + name);
    }
    return it->second;
}

std::vector<std::uint8_t> VectorRecord::hexField(const std::string& name) const {
    return FromHex(text(name));
}

// Reads decimal. Text that does not start with a number makes std::stoul throw
// std::invalid_argument, not the runtime_error used elsewhere here.
unsigned VectorRecord::number(const std::string& name) const {
    return static_cast<unsigned>(std::stoul(text(name)));
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        throw std::runtime_error("odd number of hex digits");
    }
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The high digit comes first: "3f" gives 3 * 16 + 15 = 63.
        bytes[i] = static_cast<std::uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
    }
    return bytes;
}

// Writes lower-case digits, two per byte with the high one first, so FromHex restores the same
// bytes.
std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex += kDigits[data[i] >> 4];
        hex += kDigits[data[i] & 15];
    }
    return hex;
}

std::vector<VectorRecord> ReadVectorFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<VectorRecord> records;
    VectorRecord current;
    std::string line;
    int number = 0;
    // Drops a record without fields, so leading blank lines or several in a row add nothing to the
    // result.
    auto finish = [&] {
        if (!current.fields.empty()) {
            records.push_back(current);
        }
        current = VectorRecord{};
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string trimmed = Trim(line);
        // Comments are skipped before the blank-line test, so one inside a record does not split
        // it.
        if (!trimmed.empty() && trimmed[0] == '#') {
            continue;
        }
        if (trimmed.empty()) {
            finish();
            continue;
        }
        // Splits at the first '=' only: "a = b=c" gives the name "a" and the value "b=c".
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": no '='");
        }
        // The first field sets the record's line, not a comment above it.
        if (current.fields.empty()) {
            current.line = number;
        }
        // A name repeated within a record keeps its last value.
        current.fields[Trim(trimmed.substr(0, equals))] = Trim(trimmed.substr(equals + 1));
    }
    // The last record may end with the file instead of a blank line.
    finish();
    return records;
}

} // namespace vk::testing
