// Open GIF file and Save as GIF as the user meets them: the file dialog's filter,
// the save prompt, the reader's messages, and what a failed save leaves.
#include "image/app/gif_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "image/image_program.h"
#include "image/image_window.h"
#include "platform/dib/display.h"
#include "protect/cipher_settings.h"
#include "shell/testing/scripted_user_interface.h"

namespace {

namespace fs = std::filesystem;
using namespace vk;

// Drives OpenGifFile and SaveAsGif on a real ImageProgram whose dialogs are answered from a
// script. A test queues chosen files and button answers in m_ui, runs one command, then checks the
// requests and messages m_ui recorded and the flags in the program's store. The open dialog comes
// before any save dialog, so files must be queued in that order. SetUp and TearDown give each test
// a fresh folder for what it reads and writes.
class GifCommands : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("VK_TEST_TMP");
        // The process id keeps test processes that run side by side out of each other's folder.
        m_dir = fs::path(tmp != nullptr ? tmp : "/tmp") / ("gif-commands-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that ends with this statement, so the bytes are flushed and
        // the file closed before the path is returned.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return m_dir / name;
    }
    void choose(const fs::path& path) { m_ui.files.push_back(ChosenFile{path, path.filename().string()}); }
    // An unsaved altered picture: 8 bits with 256 colours, or 24 bits.
    void alteredPicture(int bits) {
        auto picture = bits == 8 ? dib::BlankPicture(4, 3) : dib::Picture::Create(4, 3, 24, 0);
        ASSERT_TRUE(picture);
        auto& store = m_program.store();
        ASSERT_TRUE(m_program.MakeShownPicture(*picture, store.original, 15));
        // The original was made from the same picture first, because nothing may use *picture
        // after this move.
        ASSERT_TRUE(m_program.MakeShownPicture(std::move(*picture), store.altered, 15));
        store.picture_loaded = store.has_hidden_file = true;
        // Loaded, with a hidden file and not yet saved: in this state opening another file brings
        // up the save question.
        store.altered_saved = false;
    }

    fs::path m_dir;
    ScriptedUserInterface m_ui;
    dib::HeadlessDisplay m_display;
    CipherSettings m_settings;
    image::NoWindow m_window;
    // Built from the four members above, so it must stay below them; it is also destroyed before
    // them.
    image::ImageProgram m_program{m_ui, m_display, m_settings, m_window};
};

TEST_F(GifCommands, OpensAGifMadeByImageMagickAsTheNewOriginal) {
    const fs::path gif = m_dir / "made.gif";
    const std::string make = std::string(VK_CONVERT) + " -size 12x10 gradient:red-blue " + gif.string();
    ASSERT_EQ(std::system(make.c_str()), 0);
    choose(gif);
    EXPECT_TRUE(image_app::OpenGifFile(m_program));
    ASSERT_EQ(m_ui.fileRequests.size(), 1u);
    EXPECT_EQ(m_ui.fileRequests[0].filterIndex, 2);
    EXPECT_FALSE(m_ui.fileRequests[0].save);
    EXPECT_TRUE(m_program.store().picture_loaded);
    // The store keeps the last coordinate, not the size: 12 pixels across end at 11, and 10 down
    // end at 9.
    EXPECT_EQ(m_program.store().last_x, 11);
    EXPECT_EQ(m_program.store().last_y, 9);
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(GifCommands, FilesThatAreNoGifShowTheReadersMessageAndChangeNothing) {
    struct Case {
        const char* bytes;
        const char* message;
    };
    // "GIF8" is shorter than the six-byte signature, the second is long enough but does not start
    // with GIF, and "GIF90a" has the right start with an unknown version.
    for (const Case c :
         {Case{"GIF8", "Could not read GIF magic number."}, Case{"PNG-not-a-gif", "This is not a valid GIF file."},
          Case{"GIF90a.......", "Invalid GIF version (not 87 or 89a)"}}) {
        SCOPED_TRACE(c.bytes);
        m_ui.messages.clear();
        choose(write("bad.gif", c.bytes));
        EXPECT_FALSE(image_app::OpenGifFile(m_program));
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_EQ(m_ui.messages[0].text, c.message);
        EXPECT_EQ(m_ui.messages[0].title, "Veilkit (BMP)");
        EXPECT_FALSE(m_program.store().picture_loaded);
    }
    // This file was never written. The last loop round's message is still in the list, hence
    // back() below.
    choose(m_dir / "missing.gif");
    EXPECT_FALSE(image_app::OpenGifFile(m_program));
    EXPECT_EQ(m_ui.messages.back().text, "Cannot open file.");
}

TEST_F(GifCommands, TheSavePromptSavesAsGifOrAsBmpWhenTheAlteredPictureHasNoPalette) {
    struct Case {
        int bits;
        int expectedFilter;
    };
    // A GIF needs a palette of at most 256 colours, so only the 8-bit picture is offered filter 2.
    for (const Case c : {Case{8, 2}, Case{24, 1}}) {
        SCOPED_TRACE(c.bits);
        alteredPicture(c.bits);
        m_ui.fileRequests.clear();
        m_ui.answers.push_back(IDYES);
        choose(write("next.gif", "not a gif")); // the file to open
        const fs::path saved = m_dir / ("saved" + std::to_string(c.bits));
        choose(saved);
        // The save is finished before the new file is read, so altered_saved becomes true although
        // the open fails.
        EXPECT_FALSE(image_app::OpenGifFile(m_program)); // the picture to open is no GIF
        ASSERT_EQ(m_ui.fileRequests.size(), 2u);
        EXPECT_EQ(m_ui.fileRequests[1].filterIndex, c.expectedFilter);
        EXPECT_TRUE(m_ui.fileRequests[1].save);
        EXPECT_TRUE(fs::exists(saved));
        EXPECT_TRUE(m_program.store().altered_saved);
    }
}

TEST_F(GifCommands, CancelOnThePromptOpensNothing) {
    alteredPicture(8);
    m_ui.answers.push_back(IDCANCEL);
    choose(write("next.gif", "GIF87a"));
    EXPECT_FALSE(image_app::OpenGifFile(m_program));
    // The open dialog has already run when the question appears; a second request would mean a
    // save dialog followed the cancel.
    EXPECT_EQ(m_ui.fileRequests.size(), 1u);
    EXPECT_EQ(m_ui.messages.size(), 1u); // only the question
}

TEST_F(GifCommands, SaveAsGifMarksSavedOnlyWhenTheFileWasWritten) {
    alteredPicture(8);
    choose(m_dir / "no-such-folder" / "x.gif");
    EXPECT_FALSE(image_app::SaveAsGif(m_program));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0].text, "Cannot create file.");
    EXPECT_FALSE(m_program.store().altered_saved);

    const fs::path gif = m_dir / "ok.gif";
    choose(gif);
    EXPECT_TRUE(image_app::SaveAsGif(m_program));
    EXPECT_TRUE(m_program.store().altered_saved);
    // identify exits with a non-zero status when it cannot read the file, so this checks the
    // written GIF with an independent reader.
    const std::string check = std::string(VK_IDENTIFY) + " -quiet " + gif.string() + " > /dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);

    alteredPicture(24); // the menu never offers it; the command refuses quietly
    // Emptied so that the last check proves no dialog was shown for the 24-bit picture.
    m_ui.fileRequests.clear();
    EXPECT_FALSE(image_app::SaveAsGif(m_program));
    EXPECT_TRUE(m_ui.fileRequests.empty());
}

} // namespace
