// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Inputs shared by the cross-checks: passphrases of the lengths and alphabets that
// matter, and reproducible random bytes.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vk::crosscheck {

// Bytes 1..255 only: the ciphers see the passphrase as NUL-terminated text.
inline std::string RandomPassphrase(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<int> byte(1, 255);
    std::string s(length, '\0');
    for (char& c : s) {
        c = char(byte(rng));
    }
    return s;
}

inline std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> v(length);
    for (auto& b : v) {
        b = std::uint8_t(byte(rng));
    }
    return v;
}

inline std::vector<std::string> Passphrases() {
    std::mt19937 rng(20261222);
    std::vector<std::string> out = {
        "",
        "k",
        "abc",
        "fifteen bytes!!",  // 15: the CFB register is itself plus a zero byte
        "exactly sixteen!", // 16
        "Gr\xc3\xbc\xc3\x9f"
        "e aus K\xc3\xb6ln \xe2\x9c\x93", // UTF-8
        "\xe9t\xe9 \xa3\xff\x80",         // bytes above 0x7f that are not UTF-8
        std::string(254, 'z'),
        RandomPassphrase(rng, 254),
    };
    for (std::size_t length : {2u, 7u, 31u, 100u, 253u}) {
        out.push_back(RandomPassphrase(rng, length));
    }
    return out;
}

} // namespace vk::crosscheck
