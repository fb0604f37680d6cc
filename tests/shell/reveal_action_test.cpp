// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/reveal_action.h"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/number_format.h"
#include "shell/testing/scripted_user_interface.h"
#include "shell_test_strings.h"
#include "tests/test_files.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using testing::TestProgramStrings;

// Digits are grouped from the right, so 1000 is the first value to get a comma. A minus sign is
// not counted as a digit: -1234 gives "-1,234".
TEST(GroupDigits, CommaBeforeEachFullGroupOfThree) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {65535, "65,535"}, {1000000, "1,000,000"}, {2147483647, "2,147,483,647"},
        {-1234, "-1,234"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(GroupDigits(value), text);
    }
}

// A carrier whose payload is stamp, length and the file, counting its extractions.
struct FakeCarrier {
    std::string file;
    int extractions = 0;
    // When set, this is returned in place of a payload.
    std::optional<ExtractFailure> failure;
    bool shortBuffer = false;

    // The returned function holds a pointer to this carrier and reads its fields only when it is
    // called. The carrier must stay where it is for as long as an action uses it; assigning new
    // contents to it in place is fine.
    ExtractPayload extract() {
        return [this](std::int32_t length) -> Result<SecureBytes, ExtractFailure> {
            // Counted before the failure check, so failed attempts are included.
            ++extractions;
            if (failure) {
                return Fail(*failure);
            }
            EXPECT_EQ(length, static_cast<std::int32_t>(file.size()));
            // Eight bytes in front, then the file, then five bytes of 0xEE. A 20-byte file gives
            // 33 bytes, and code that wrote the whole buffer instead of the promised length would
            // show up in the comparison.
            SecureBytes payload(8 + file.size() + 5, 0xEE); // fill after the file
            std::copy(file.begin(), file.end(), payload.begin() + 8);
            if (shortBuffer) {
                // One byte less than the file needs: for the 6-byte "secret" the buffer holds 13
                // bytes where 14 are required.
                payload.resize(8 + file.size() - 1);
            }
            return payload;
        };
    }
};

// Lets a test look at the disk and the cursor at the moment a message shows.
struct ObservedUi : ScriptedUserInterface {
    std::function<void()> onMessage;
    int MessageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon) override {
        // Calling an empty std::function throws, and most tests set no hook.
        if (onMessage) {
            // Runs before the base class handles the message, so the hook sees the state in which
            // the user would see the box.
            onMessage();
        }
        return ScriptedUserInterface::MessageBox(text, title, buttons, icon);
    }
};

// Gives each test its own folder with a "private" subfolder for temporary files, so that a
// leftover of either kind can be found by listing a directory. The scripted interface supplies the
// user's choices and records what was shown.
class RevealActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = vk::test::TestTempRoot() /
                ("reveal-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was broken off may have left the folder behind, and old files would upset the
        // emptiness checks.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "private");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Builds an action whose wipe step is replaced by a function that checks permissions and notes
    // the path. That function does not delete the file, so a test that later finds it gone has
    // seen the action remove it.
    std::unique_ptr<RevealAction> makeAction(std::int32_t length) {
        auto action =
            std::make_unique<RevealAction>(m_messages, length, m_carrier.extract(), [this](const fs::path& path) {
                // The temporary file still exists, private, when wiped.
                struct stat info {};
                EXPECT_EQ(::stat(path.c_str(), &info), 0);
                // The mask keeps the permission bits and drops the file type, which st_mode also
                // carries.
                EXPECT_EQ(info.st_mode & 0777, 0600u);
                EXPECT_EQ(::stat(path.parent_path().c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 0777, 0700u);
                m_wiped.push_back(path);
            });
        action->setTempBase(m_dir / "private");
        return action;
    }
    std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so a comparison with expected
        // contents still fails.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path m_dir;
    ObservedUi m_ui;
    ProgramStrings m_strings = TestProgramStrings();
    // Built from the two members above it. Members are initialised in the order of their
    // declaration, so this one has to stay below m_ui and m_strings.
    Messages m_messages{m_ui, m_strings};
    FakeCarrier m_carrier;
    std::vector<fs::path> m_wiped;
};

TEST_F(RevealActionTest, LengthTextAndScreenLimit) {
    EXPECT_EQ(makeAction(1000000)->LengthText(), "Hidden file is 1,000,000 bytes long");
    // Changed after m_messages was built; the next action is expected to follow the new setting.
    m_strings.groupedLength = false;
    EXPECT_EQ(makeAction(1000000)->LengthText(), "Hidden file is 1000000 bytes long");
    // The last length that may go to the screen is 65534; one byte more switches the choice off.
    EXPECT_TRUE(makeAction(65534)->ScreenEnabled());
    EXPECT_FALSE(makeAction(65535)->ScreenEnabled());
}

TEST_F(RevealActionTest, ScreenThenFileExtractsTwiceWritesOnceAndLeavesNoTemporaryFile) {
    m_carrier.file = "hello, hidden world\n";
    const fs::path out = m_dir / "out.txt";
    m_ui.files.push_back(ChosenFile{out, "out.txt"});
    m_ui.revealChoices = {RevealChoice::Screen, RevealChoice::File};
    auto action = makeAction(static_cast<std::int32_t>(m_carrier.file.size()));
    m_ui.RunRevealDialog(*action);

    // Nothing is kept from the first choice: Screen and File each extract the payload for
    // themselves.
    EXPECT_EQ(m_carrier.extractions, 2);
    EXPECT_EQ(m_ui.viewedTexts, std::vector<std::string>{m_carrier.file});
    EXPECT_EQ(readFile(out), m_carrier.file);
    ASSERT_EQ(m_ui.fileRequests.size(), 1u);
    EXPECT_TRUE(m_ui.fileRequests[0].save);
    EXPECT_EQ(m_ui.fileRequests[0].filterIndex, 3); // "All files"
    // The single wipe belongs to Screen, which goes through a temporary file; the file the user
    // asked for is not wiped.
    ASSERT_EQ(m_wiped.size(), 1u);
    EXPECT_FALSE(fs::exists(m_wiped[0]));
    // The temporary file's own folder, the one checked for mode 0700, must be gone as well.
    EXPECT_TRUE(fs::is_empty(m_dir / "private"));
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(m_ui.waitCursorDepth, 0);
}

TEST_F(RevealActionTest, ScreenWithTheRealOverwriteShowsProgressAndEndsAtTheRestingText) {
    m_carrier.file = std::string(3000, 's');
    RevealAction action(m_messages, 3000, m_carrier.extract()); // the three-pass overwrite
    action.setTempBase(m_dir / "private");
    action.Run(RevealChoice::Screen);
    ASSERT_EQ(m_ui.viewedTexts.size(), 1u);
    EXPECT_FALSE(m_ui.statuses.empty());
    // Progress texts may come and go while the file is overwritten, but the last one must not be
    // left standing.
    EXPECT_EQ(m_ui.statuses.back(), "Ready");
    EXPECT_GE(m_ui.restingStatuses, 1);
    EXPECT_TRUE(fs::is_empty(m_dir / "private"));
}

TEST_F(RevealActionTest, ScreenShowsTextOnlyUpToAZeroByte) {
    // The length is given because a plain literal would end at the zero byte: 6 letters, the zero
    // and 5 letters make 12.
    m_carrier.file = std::string("before\0after", 12);
    m_ui.revealChoices = {RevealChoice::Screen, RevealChoice::Cancel};
    auto action = makeAction(12);
    m_ui.RunRevealDialog(*action);
    EXPECT_EQ(m_ui.viewedTexts, std::vector<std::string>{"before"});
}

TEST_F(RevealActionTest, DiskProgramClosesTheDialogBeforeScreen) {
    m_strings.closeRevealFirst = true;
    m_carrier.file = "x";
    m_ui.revealChoices = {RevealChoice::Screen, RevealChoice::File};
    auto action = makeAction(1);
    m_ui.RunRevealDialog(*action);
    // Only Screen ran, although File was queued behind it.
    EXPECT_EQ(m_carrier.extractions, 1);
    EXPECT_EQ(m_ui.revealChoices.size(), 1u); // File was never reached
}

// Runs each failure through both File and Screen. Where the carrier is said to have reported the
// problem itself, the expected message list is empty, so a second message would fail the test.
TEST_F(RevealActionTest, FailuresShowTheirMessageAndLeaveNoFile) {
    struct Case {
        const char* name;
        std::optional<ExtractFailure> failure;
        bool shortBuffer;
        // The string number for the cancelled message. The cancelled case uses 30, which has a
        // text in the table; the others use 0 and expect no such message.
        int cancelledNumber;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"out of memory: the carrier has told", ExtractFailure::OutOfMemory, false, 0, {}},
        {"carrier failure: the carrier has told", ExtractFailure::Failed, false, 0, {}},
        {"cancelled with Esc", ExtractFailure::Cancelled, false, 30, {"The operation has been cancelled"}},
        {"carrier gave fewer bytes than promised", std::nullopt, true, 0, {"Cannot write to file."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new object clears the messages, the viewed texts and the previous case's
        // hook, while m_messages goes on using the same m_ui.
        m_ui = ObservedUi();
        if (c.shortBuffer) {
            // The partial file is gone and the cursor restored before the write failure shows.
            m_ui.onMessage = [&] {
                // The one entry left is "private", so the unfinished output file has already been
                // deleted.
                EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
                EXPECT_TRUE(fs::is_empty(m_dir / "private"));
                EXPECT_EQ(m_ui.waitCursorDepth, 0);
            };
        }
        m_strings.cancelled = c.cancelledNumber;
        m_carrier = FakeCarrier{"secret", 0, c.failure, c.shortBuffer};
        const fs::path out = m_dir / "out.bin";
        m_ui.files.push_back(ChosenFile{out, "out.bin"});
        makeAction(6)->Run(RevealChoice::File);
        EXPECT_EQ(m_ui.messageTexts(), c.messages);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1); // only "private"
        EXPECT_EQ(m_ui.waitCursorDepth, 0);

        // The same failure again by way of the temporary file. In the short-buffer case the hook
        // is still set, so "private" must be empty by the time a message shows.
        makeAction(6)->Run(RevealChoice::Screen);
        EXPECT_TRUE(m_ui.viewedTexts.empty());
        EXPECT_TRUE(fs::is_empty(m_dir / "private"));
    }
}

TEST_F(RevealActionTest, FileCancelledExtractsNothingAndUncreatableFileWarns) {
    auto action = makeAction(6);
    action->Run(RevealChoice::File); // the scripted dialog cancels
    // The file name is asked for before the carrier is touched, so cancelling costs no extraction.
    EXPECT_EQ(m_carrier.extractions, 0);
    EXPECT_TRUE(m_ui.messages.empty());

    m_ui.files.push_back(ChosenFile{m_dir / "no such folder" / "out.bin", "out.bin"});
    action->Run(RevealChoice::File);
    // The output is created before the extraction, so a bad path is reported without extracting
    // anything.
    EXPECT_EQ(m_carrier.extractions, 0);
    EXPECT_EQ(m_ui.messageTexts(), std::vector<std::string>{"Cannot create file."});
}

TEST_F(RevealActionTest, ViewTextOfAMissingFileWarnsWithTheOpenFailure) {
    EXPECT_FALSE(RevealAction::LoadViewText(m_messages, m_dir / "missing.txt").has_value());
    EXPECT_EQ(m_ui.messageTexts(), std::vector<std::string>{"Cannot open file."});
}

} // namespace
} // namespace vk
