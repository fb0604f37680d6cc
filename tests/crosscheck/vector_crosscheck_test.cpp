// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The frozen known answers of the cipher libraries, recomputed with the plain
// re-implementations: the files hold what stored data depends on, so they must
// agree with an independent reading as well as with the libraries.

#include "ciphers/zolt/zolt.h"
#include "tests/crosscheck/reference_trell.h"
#include "tests/crosscheck/reference_zolt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vk::crosscheck {
namespace {

using Record = std::map<std::string, std::string>;

// Blank-line separated "Name = value" records; '#' lines are comments and a value
// runs to the end of its line (an empty passphrase is "Passphrase =").
std::vector<Record> ReadRecords(const std::string& name) {
    std::ifstream in(std::string(VK_TEST_DATA) + "/ciphers/" + name);
    std::vector<Record> records;
    Record current;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!current.empty()) {
                records.push_back(current);
                current.clear();
            }
            continue;
        }
        if (line[0] == '#') {
            continue;
        }
        const auto eq = line.find(" =");
        if (eq == std::string::npos) {
            ADD_FAILURE() << name << ": " << line;
            continue;
        }
        current[line.substr(0, eq)] = line.size() > eq + 3 ? line.substr(eq + 3) : std::string();
    }
    if (!current.empty()) {
        records.push_back(current);
    }
    return records;
}

std::vector<std::uint8_t> Hex(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(std::uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

TEST(VectorCrosscheck, TrellKnownAnswers) {
    const auto records = ReadRecords("trell.vec");
    ASSERT_FALSE(records.empty());
    for (const Record& r : records) {
        const auto key = Hex(r.at("Key"));
        const unsigned rounds = unsigned(std::stoul(r.at("Rounds")));
        const auto in = Hex(r.at("In"));
        std::vector<std::uint8_t> out(16);
        ReferenceTrell(key, rounds).Encrypt(in.data(), out.data(), rounds);
        EXPECT_EQ(out, Hex(r.at("Out"))) << "key " << r.at("Key") << ", rounds " << rounds << ", in " << r.at("In");
    }
}

TEST(VectorCrosscheck, ZoltKnownAnswers) {
    const auto records = ReadRecords("zolt.vec");
    ASSERT_FALSE(records.empty());
    for (const Record& r : records) {
        ReferenceZolt zolt(ZOLT_GENERATOR_START);
        zolt.InitSBoxes(r.at("Passphrase"));
        const auto in = Hex(r.at("In"));
        std::vector<std::uint8_t> out(16);
        zolt.Encrypt(in.data(), out.data());
        EXPECT_EQ(out, Hex(r.at("Out"))) << "passphrase '" << r.at("Passphrase") << "', in " << r.at("In");
    }
}

TEST(VectorCrosscheck, ZoltCfbKnownAnswers) {
    const auto records = ReadRecords("zolt_cfb.vec");
    ASSERT_FALSE(records.empty());
    for (const Record& r : records) {
        ReferenceZolt zolt(ZOLT_GENERATOR_START);
        zolt.InitSBoxes(r.at("Passphrase"));
        auto data = Hex(r.at("Plain"));
        zolt.EncryptCfb(data.data(), std::uint16_t(data.size()));
        EXPECT_EQ(data, Hex(r.at("Cipher")))
            << "passphrase '" << r.at("Passphrase") << "', " << data.size() << " bytes";
    }
}

} // namespace
} // namespace vk::crosscheck
