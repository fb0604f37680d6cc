// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the fault tests share: a fresh folder per test, a child process that runs one
// piece of a program under a fault (a file-size limit, lost file permissions), and the
// outside tools that make and check fixtures.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vk::faults {

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& folder() const { return m_folder; }

    static void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
    static std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
    // The names in a folder, hidden ones included.
    static std::set<std::string> Names(const std::filesystem::path& folder);

private:
    std::filesystem::path m_folder;
};

// Runs `body` in a forked child and gives its exit code (128 + signal when it died).
int RunInChild(const std::function<int()>& body);

// The same in two steps, for children that run side by side. Fork only from the main
// thread: a child forked while another thread holds an allocator lock never gets it.
int StartChild(const std::function<int()>& body); // the child's pid, or -1
// The exit code once the child has ended, else -1 (without waiting unless `wait`).
int ChildExitCode(int pid, bool wait);

// In a child: writes beyond `bytes` fail with EFBIG rather than raising SIGXFSZ, as on a
// full disk.
void LimitFileSize(std::uint64_t bytes);

// In a child run as root: gives up the capabilities that let root ignore file modes, so a
// read-only file is read-only. Does nothing for other users.
void DropFileModeOverrides();

// Runs a program with arguments; gives its exit code and, when asked, its output.
int RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);

} // namespace vk::faults
