// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A fresh folder per test under the build tree's test-tmp (or the system's).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "tests/test_files.h"

namespace vk::test {

// Gives each test its own empty folder in m_dir, made before the test body and deleted with its
// contents afterwards, plus helpers that write and read whole files as unchanged bytes.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps apart runs of the same test in parallel processes.
        m_dir = TestTempRoot() /
                (std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
        // A run that was killed may have left files under the same name.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    static void WriteText(const std::filesystem::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text can be read back at
        // once.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path m_dir;
};

} // namespace vk::test
