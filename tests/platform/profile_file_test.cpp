// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The profile reader and writer: lookup rules, in-place rewriting with every
// other byte kept, and safe concurrent updates.

#include "platform/profile_file.h"
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>

namespace vk {
namespace {

// The oddities here are what the tests below rely on: CRLF line ends, a key before any section,
// blanks around a key and its value, a quoted value, a key given twice, and two sections whose
// names differ only in case. Changing a line means changing the full expected text in the write
// test too.
const std::string kSample = "; written by hand\r\n"
                            "stray=before any section\r\n"
                            "[Colours]\r\n"
                            "  Window = 255 255 255  \r\n"
                            "Quoted=\"  spaced  \"\r\n"
                            "\r\n"
                            "[encryption]\r\n"
                            "algorithm=DES\r\n"
                            "Unknown=keep me\r\n"
                            "Algorithm=ZOLT\r\n"
                            "\r\n"
                            "[Encryption]\r\n"
                            "Mode=CBC\r\n";

TEST(ProfileDocument, LookupIgnoresCaseTakesTheFirstMatchAndTrims) {
    const auto doc = ProfileDocument::Parse(kSample);
    const struct {
        std::string_view section, key, expected;
    } cases[] = {
        {"ENCRYPTION", "ALGORITHM", "DES"},   // case-blind, first of two keys
        {"Encryption", "Mode", "fallback"},   // only the first section of that name counts
        {"Colours", "window", "255 255 255"}, // blanks around key and value dropped
        {"Colours", "Quoted", "  spaced  "},  // one pair of quotes dropped
        {"Colours", "stray", "fallback"},     // a key before any section belongs to none
        {"Missing", "Algorithm", "fallback"}, {"Colours", "; written by hand", "fallback"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doc.GetString(c.section, c.key, "fallback"), c.expected) << c.section << "/" << c.key;
    }
    // The size counts a closing null as the Windows call of that name does, so "255 255 255" is
    // cut after 4 - 1 = 3 characters.
    EXPECT_EQ(doc.GetString("Colours", "Window", "", 4), "255"); // a 4-byte buffer holds 3 characters
    // Parsing must lose nothing, duplicates, blanks and comments included, because a write gives
    // back the whole text.
    EXPECT_EQ(ProfileDocument::Parse(kSample).text(), kSample);
}

TEST(ProfileDocument, WritesInPlaceAppendToTheSectionOrTheFileAndKeepEverythingElse) {
    auto doc = ProfileDocument::Parse(kSample);
    // Only the first of the two algorithm lines changes, the same one a lookup would find; the
    // ZOLT line stays as it was.
    doc.WriteString("ENCRYPTION", "ALGORITHM", "IDEA"); // existing key: same line, file's spelling
    doc.WriteString("Colours", "Menu", "192 192 192");  // new key: end of section, before the blank
    // Added lines end in CRLF like the rest of the sample.
    doc.WriteString("Quantize", "Dither", "Floyd");     // new section at the end
    // The section added by the call before is found whatever its case, so Manual joins it and no
    // second header appears.
    doc.WriteString("quantize", "Manual", "No");
    EXPECT_EQ(doc.text(), "; written by hand\r\n"
                          "stray=before any section\r\n"
                          "[Colours]\r\n"
                          "  Window = 255 255 255  \r\n"
                          "Quoted=\"  spaced  \"\r\n"
                          "Menu=192 192 192\r\n"
                          "\r\n"
                          "[encryption]\r\n"
                          "algorithm=IDEA\r\n"
                          "Unknown=keep me\r\n"
                          "Algorithm=ZOLT\r\n"
                          "\r\n"
                          "[Encryption]\r\n"
                          "Mode=CBC\r\n"
                          "[Quantize]\r\n"
                          "Dither=Floyd\r\n"
                          "Manual=No\r\n");

    // The last line has no line end. One must be added before the new key, or the result would
    // read "x=1y=2". The added lines follow this file's plain LF.
    auto unterminated = ProfileDocument::Parse("[A]\nx=1");
    unterminated.WriteString("A", "y", "2");
    unterminated.WriteString("B", "z", "3");
    EXPECT_EQ(unterminated.text(), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}

using ProfileFileTest = test::TempFolderTest;

TEST_F(ProfileFileTest, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
    const ProfileFile file(m_dir / "VEILKIT.INI");
    EXPECT_EQ(file.GetPrivateProfileString("Encryption", "Use", "Prompt"), "Prompt");
    ASSERT_TRUE(file.WritePrivateProfileString("Encryption", "Use", "Yes"));
    // With no earlier text to take a line end from, a new file gets LF.
    EXPECT_EQ(ReadText(file.path()), "[Encryption]\nUse=Yes\n");
    // The same object found no file a moment ago; that earlier answer must not hide the value just
    // written.
    EXPECT_EQ(file.GetPrivateProfileString("encryption", "use", "Prompt"), "Yes");
}

TEST_F(ProfileFileTest, WritesThroughALinkAndFailsWithoutTouchingTheOldFile) {
    const auto real = m_dir / "real.ini";
    WriteText(real, "[Other]\nkept=1\n");
    std::filesystem::create_symlink(real, m_dir / "VEILKIT.INI");
    // The write has to land in the link's target. Putting a new file in place of the link itself
    // would leave real.ini with its old content and turn the link into a plain file.
    ASSERT_TRUE(ProfileFile(m_dir / "VEILKIT.INI").WritePrivateProfileString("Encryption", "Mode", "ECB"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "VEILKIT.INI"));
    EXPECT_EQ(ReadText(real), "[Other]\nkept=1\n[Encryption]\nMode=ECB\n");

    if (::geteuid() != 0) { // root writes anywhere
        const auto locked = m_dir / "ro";
        std::filesystem::create_directory(locked);
        WriteText(locked / "VEILKIT.INI", "[Encryption]\nMode=CBC\n");
        // The lock file is made beforehand, so the write does not have to create it in a folder
        // that takes no new names.
        WriteText(locked / "VEILKIT.INI.lock", "");
        // Read and search permission let the files inside be opened, but nothing can be created,
        // renamed or removed there.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(ProfileFile(locked / "VEILKIT.INI").WritePrivateProfileString("Encryption", "Mode", "ECB"));
        // Without write permission on the folder, its entries could not be deleted afterwards.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        EXPECT_EQ(ReadText(locked / "VEILKIT.INI"), "[Encryption]\nMode=CBC\n");
    }
}

TEST_F(ProfileFileTest, ConcurrentWritersLoseNothing) {
    const auto path = m_dir / "VEILKIT.INI";
    constexpr int kWriters = 6;
    constexpr int kRounds = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Separate processes share no memory, so a lock held inside one program could not keep
        // these writers apart; the exclusion has to work through the file system.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must leave through _exit and never return from here, or it would go on running
        // the test as a second copy of the parent, with the fixture's clean-up at the end.
        if (pid == 0) {
            const ProfileFile file(path);
            bool ok = true;
            for (int r = 0; r < kRounds; ++r) {
                // Once a write fails, ok stays false and the remaining writes are skipped; the
                // exit code then tells the parent.
                ok = ok && file.WritePrivateProfileString("Writer" + std::to_string(w), "Round", std::to_string(r));
                // All writers change this one section, while the line above gives each its own. A
                // writer saving from a stale copy could drop another's key or section.
                ok = ok && file.WritePrivateProfileString("Shared", "Key" + std::to_string(w), std::to_string(r));
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // The results are read only after all the children have ended, so the last round is in the
    // file by then.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The exit code means something only if the child ended normally, so that is checked
        // first; a child killed by a signal fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const ProfileFile file(path);
    for (int w = 0; w < kWriters; ++w) {
        // Rounds run from 0 to 39, so 39 must remain under both keys of each writer.
        EXPECT_EQ(file.GetPrivateProfileString("Writer" + std::to_string(w), "Round", "lost"),
                  std::to_string(kRounds - 1));
        EXPECT_EQ(file.GetPrivateProfileString("Shared", "Key" + std::to_string(w), "lost"),
                  std::to_string(kRounds - 1));
    }
    // No temporary file is left behind.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        names.insert(entry.path().filename().string());
    }
    // The lock file is expected to stay after the writes.
    EXPECT_EQ(names, (std::set<std::string>{"VEILKIT.INI", "VEILKIT.INI.lock"}));
}

// Reading settings, with or without a file, creates nothing: no folder, no lock file.
// The first save makes the folder, private to the user.
TEST_F(ProfileFileTest, SettingsFileFollowsTheConfigHomeAndOnlyASaveCreatesAnything) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the setenv below may invalidate the pointer from getenv. After
    // that, saved serves only to tell whether the variable was set.
    const std::string restore = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    // The path depends on the environment, so the variable has to be set before this call.
    const ProfileFile settings(SettingsFilePath());
    EXPECT_EQ(settings.path(), m_dir / "config" / "veilkit" / "VEILKIT.INI");
    EXPECT_EQ(settings.GetPrivateProfileString("Encryption", "Use", "Prompt"), "Prompt");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "config"));
    ASSERT_TRUE(settings.WritePrivateProfileString("Encryption", "Use", "Yes"));
    EXPECT_EQ(std::filesystem::status(m_dir / "config" / "veilkit").permissions(), std::filesystem::perms::owner_all);
    // The save left a lock file. It is removed so that the check after the next read shows that
    // reading does not make a new one.
    std::filesystem::remove(settings.path().string() + ".lock");
    EXPECT_EQ(settings.GetPrivateProfileString("Encryption", "Use", "Prompt"), "Yes");
    EXPECT_FALSE(std::filesystem::exists(settings.path().string() + ".lock"));
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", m_dir.c_str(), 1);
    // A relative XDG_CONFIG_HOME is passed over, and the path falls back to .config under HOME.
    EXPECT_EQ(SettingsFilePath(), m_dir / ".config" / "veilkit" / "VEILKIT.INI");
    // A variable that was unset has to be unset again; setting it to an empty string would leave a
    // different environment.
    if (saved != nullptr) {
        ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
} // namespace vk
