// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The three-pass overwrite: progress texts per whole percentage, size kept,
// silence for a file that cannot be opened.

#include "protect/temp_file_overwrite.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vk {
namespace {

namespace fs = std::filesystem;

// Runs the overwrite on small files in a directory of the test's own and records what it shows.
// Both callbacks append to one list, so the list also proves the order, with the resting text
// last. The tests then look at the file itself for its size and content. The directory is made
// before each test and removed with everything in it afterwards.
class TempFileOverwrite : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs at the same time out of each other's files.
        m_dir = vk::test::TestTempRoot() / ("overwrite-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path MakeFile(std::size_t size, char fill) {
        const fs::path path = m_dir / "revealed.txt";
        // The stream is a temporary, so it is closed and its bytes written out before the path is
        // returned. An earlier file of this name is truncated.
        std::ofstream(path, std::ios::binary) << std::string(size, fill);
        return path;
    }

    // Runs the overwrite and returns the texts shown; "idle" marks the resting text.
    std::vector<std::string> Overwrite(const fs::path& path) {
        std::vector<std::string> shown;
        // Each text is copied into a string, since the view need only be valid during the
        // callback.
        OverwriteTempFile(
            path, {[&](std::string_view text) { shown.emplace_back(text); }, [&] { shown.emplace_back("idle"); }});
        return shown;
    }

    fs::path m_dir;
};

TEST_F(TempFileOverwrite, EmptyAndOneByteFiles) {
    const auto empty = MakeFile(0, 'x');
    // With no bytes to write there is no percentage to tell, so only the resting text comes.
    EXPECT_EQ(Overwrite(empty), std::vector<std::string>{"idle"});
    EXPECT_EQ(fs::file_size(empty), 0u);

    const auto one = MakeFile(1, 'x');
    // One byte reaches no percentage but 0 in each pass; 100% is not shown.
    EXPECT_EQ(Overwrite(one), (std::vector<std::string>{"Overwriting temporary file (pass 1: 0%)",
                                                        "Overwriting temporary file (pass 2: 0%)",
                                                        "Overwriting temporary file (pass 3: 0%)", "idle"}));
    EXPECT_EQ(fs::file_size(one), 1u);
}

TEST_F(TempFileOverwrite, EachWholePercentOncePerPassAndTheSizeKept) {
    // All sizes are above 100 bytes, so every percentage can occur: 200 gives each two bytes,
    // while 333 and 150001 do not divide evenly.
    for (std::size_t size : {200u, 333u, 150001u}) {
        const auto path = MakeFile(size, 'A');
        const auto shown = Overwrite(path);
        std::vector<std::string> expected;
        for (int pass = 1; pass <= 3; ++pass) {
            for (int pct = 0; pct < 100; ++pct) {
                expected.push_back("Overwriting temporary file (pass " + std::to_string(pass) + ": " +
                                   std::to_string(pct) + "%)");
            }
        }
        // That makes 3 * 100 + 1 = 301 texts.
        expected.emplace_back("idle");
        EXPECT_EQ(shown, expected) << size;
        ASSERT_EQ(fs::file_size(path), size);
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(after, std::string(size, 'A'));
    }
}

TEST_F(TempFileOverwrite, MissingFileOrSymlinkIsLeftAloneSilently) {
    EXPECT_EQ(Overwrite(m_dir / "absent"), std::vector<std::string>{"idle"});
    // Opening must not create the file either.
    EXPECT_FALSE(fs::exists(m_dir / "absent"));

    const auto target = MakeFile(10, 'k');
    fs::create_symlink(target, m_dir / "link");
    EXPECT_EQ(Overwrite(m_dir / "link"), std::vector<std::string>{"idle"});
    // Reads the target directly, to show that nothing was written through the link.
    std::ifstream in(target, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string(10, 'k'));
}

} // namespace
} // namespace vk
