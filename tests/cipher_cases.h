// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Every cipher with every chaining mode, for round trips that must hold for all
// of them, named "IDEA_PCBC" and so on in the test names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protect/cipher_settings.h"

namespace vk::test {

struct CipherCase {
    CipherAlgorithm algorithm;
    ChainMode mode;
};

inline std::vector<CipherCase> AllCiphersAndModes() {
    std::vector<CipherCase> cases;
    for (auto algorithm : kAlgorithms) {
        for (auto mode : kModes) {
            cases.push_back({algorithm, mode});
        }
    }
    return cases;
}

inline std::string CipherCaseName(const ::testing::TestParamInfo<CipherCase>& info) {
    return std::string(AlgorithmLabel(info.param.algorithm)) + "_" + std::string(ModeLabel(info.param.mode));
}

} // namespace vk::test
