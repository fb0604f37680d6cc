// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/cipher_settings.h"

#include <algorithm>
#include <cctype>

namespace vk {

namespace {

// Translates between the codes of ciphers and chaining modes and their text labels. The two label
// functions are the only source of the words: both lookups walk the code tables of the header and
// compare the given word with those labels, so a label read back gives its own code.
bool SameLabel(std::string_view a, std::string_view b, LabelCase match) {
    if (match == LabelCase::Exact) {
        return a == b;
    }
    // Words of different length never match: "trell" finds "TRELL", "trel" does not. The
    // characters pass as unsigned char because tolower is undefined for negative values other than
    // EOF.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

std::string_view AlgorithmLabel(CipherAlgorithm algorithm) noexcept {
    switch (algorithm) {
    case ALG_IDEA:
        return "IDEA";
    case ALG_TRELL:
        return "TRELL";
    case ALG_DES:
        return "DES";
    case ALG_3DES:
        return "3DES";
    case ALG_ZOLT:
        return "ZOLT";
    }
    return "";
}

std::string_view ModeLabel(ChainMode mode) noexcept {
    switch (mode) {
    case MODE_CBC:
        return "CBC";
    case MODE_ECB:
        return "ECB";
    case MODE_OFB:
        return "OFB";
    case MODE_CFB:
        return "CFB";
    case MODE_PCBC:
        return "PCBC";
    }
    return "";
}

std::optional<CipherAlgorithm> AlgorithmFromLabel(std::string_view label, LabelCase match) {
    for (CipherAlgorithm algorithm : kAlgorithms) {
        if (SameLabel(label, AlgorithmLabel(algorithm), match)) {
            return algorithm;
        }
    }
    return std::nullopt;
}

std::optional<ChainMode> ModeFromLabel(std::string_view label, LabelCase match) {
    for (ChainMode mode : kModes) {
        if (SameLabel(label, ModeLabel(mode), match)) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace vk
