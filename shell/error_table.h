// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The shape every carrier's error table takes: one row per error, in the order of
// the error enumeration, naming the string the program shows for it. The core
// returns the error; the program (window or command line) shows the string.

#include <array>
#include <cstddef>
#include <string_view>

#include "shell/program_strings.h"

namespace vk {

// The row's message number 0 means the error shows nothing (the user cancelled).
inline constexpr int kNoMessage = 0;

template <typename Error>
struct ErrorMessage {
    Error error;
    int message;
};

template <typename Error, std::size_t N>
using ErrorTable = std::array<ErrorMessage<Error>, N>;

// True when row i holds the enumerator with value i, so a lookup can index the
// table. Each carrier's header checks its table with a static_assert.
template <typename Error, std::size_t N>
constexpr bool InEnumOrder(const ErrorTable<Error, N>& table) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(table[i].error) != i) {
            return false;
        }
    }
    return true;
}

template <typename Error, std::size_t N>
constexpr int MessageNumberIn(const ErrorTable<Error, N>& table, Error error) {
    const auto row = static_cast<std::size_t>(error);
    return row < N ? table[row].message : kNoMessage;
}

// The text of a message number in a program's table; empty for kNoMessage.
inline std::string_view MessageTextIn(const ProgramStrings& strings, int number) {
    const std::string* text = number == kNoMessage ? nullptr : strings.find(number);
    return text != nullptr ? std::string_view(*text) : std::string_view{};
}

} // namespace vk
