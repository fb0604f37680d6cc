/*
 * Opens a GIF file into the picture store and writes the store's altered picture out as GIF. An
 * open runs in a fixed order: choose the file, offer to save unsaved hidden data, read the bytes,
 * decode them, then hand the result to InstallPicture, and a cancel or decoding error returns
 * before that last step. The two commands share the store's altered_saved flag: a successful save
 * sets it, and the open's save prompt reads it to decide whether anything would be lost.
 */
#include "image/app/gif_commands.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/gif/gif_reader.h"
#include "image/gif/gif_writer.h"
#include "image/image_program.h"
#include "image/strings.h"

namespace vk::image_app {
namespace {

using namespace vk::image;

// The reader's notices as the program's boxes, its progress in the status bar.
class GifMessages : public gif::GifReadEvents {
public:
    explicit GifMessages(ImageProgram& program) : m_program(program) {}

    // Called by the reader during a read, and once more by OpenGifFile with the error of a failed
    // read, so both kinds take the same route to a box.
    void Notice(const gif::GifNotice& notice) override {
        const int number = static_cast<int>(notice.message);
        if (notice.information()) {
            m_program.messages().AskQuestion(BoxType{Buttons::Ok, Icon::Information}, number);
        } else {
            m_program.messages().ShowWarning(number, static_cast<int>(notice.step));
        }
    }
    void Progress(int percent) override {
        char text[32];
        std::snprintf(text, sizeof text, "Reading GIF: %d%%", percent);
        m_program.ui().ShowStatus(text);
    }

private:
    ImageProgram& m_program;
};

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, not nullopt, so the reader judges it.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// The save prompt of Open GIF file saves as GIF. A 24-bit altered picture cannot
// be written as GIF without losing its hidden bits, so it is saved as BMP instead.
bool PromptToSaveAsGif(ImageProgram& program) {
    PictureStore& store = program.store();
    // True lets the open go on. Nothing is asked when no file is hidden or the altered picture is
    // already saved.
    if (!store.has_hidden_file || store.altered_saved) {
        return true;
    }
    const int answer = program.messages().AskQuestion(MB_YESNOCANCEL_QUESTION, MSG_SAVE_BEFORE_CONTINUING);
    if (answer == IDYES) {
        // The save's own result is returned, so backing out of the GIF file dialog stops the open
        // too.
        const bool gifWritable = store.altered.present() && gif::IsGifWritable(*store.altered.dib);
        return gifWritable ? SaveAsGif(program) : program.SaveAsBmp();
    }
    return answer == IDNO;
}

} // namespace

bool OpenGifFile(ImageProgram& program) {
    const std::optional<ChosenFile> chosen = program.messages().ChooseFile(kGifFilter, false);
    if (!chosen) {
        return false;
    }
    if (!PromptToSaveAsGif(program)) {
        return false;
    }
    const auto bytes = ReadWholeFile(chosen->path);
    if (!bytes) {
        return program.messages().ShowWarning(MSG_CANNOT_OPEN) != 0;
    }
    GifMessages events(program);
    gif::GifReader reader(events);
    std::optional<dib::Picture> picture;
    {
        // The block ends the wait cursor's life before the status bar is reset and the picture
        // installed.
        WaitCursor wait(program.ui());
        auto read = reader.Read(*bytes);
        if (!read) {
            events.Notice(read.error());
        } else {
            picture = std::move(*read);
        }
    }
    // Replaces the last percentage on success and failure alike.
    program.ui().ShowRestingStatus();
    if (!picture) {
        return false;
    }
    return program.InstallPicture(std::move(*picture), chosen->title);
}

bool SaveAsGif(ImageProgram& program) {
    PictureStore& store = program.store();
    // Tested before the dialog, so no file name is asked for when there is nothing that can be
    // written.
    if (!store.altered.present() || !gif::IsGifWritable(*store.altered.dib)) {
        return false;
    }
    const std::optional<ChosenFile> chosen = program.messages().ChooseFile(kGifFilter, true);
    if (!chosen) {
        return false;
    }
    gif::GifWriter writer([&program](int percent) {
        char text[32];
        std::snprintf(text, sizeof text, "Writing GIF: %d%%", percent);
        program.ui().ShowStatus(text);
    });
    Status<gif::GifWriteError> saved = Done{};
    {
        WaitCursor wait(program.ui());
        saved = writer.Save(*store.altered.dib, chosen->path);
    }
    program.ui().ShowRestingStatus();
    if (!saved) {
        switch (saved.error()) {
        case gif::GifWriteError::OutOfMemory:
            program.messages().ShowOutOfMemory();
            break;
        case gif::GifWriteError::CannotCreate:
            program.messages().ShowWarning(MSG_CANNOT_CREATE_FILE);
            break;
        case gif::GifWriteError::CannotWrite:
        case gif::GifWriteError::NotPalettePicture:
            program.messages().ShowWarning(MSG_CANNOT_WRITE);
            break;
        }
        return false;
    }
    // Set only after a complete write; after a failed one the next open still asks.
    store.altered_saved = true;
    return true;
}

} // namespace vk::image_app
