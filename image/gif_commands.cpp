// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/gif_commands.h"

#include "image/image_program.h"
#include "image/image_strings.h"
#include "platform/file_bytes.h"
#include "shell/messages.h"

namespace vk::image {

// Connects the GIF reader and writer to the image program's dialogs, status line and picture
// store. Opening reads a file, installs its picture and keeps its extensions in the store; saving
// takes them back from there to write them with the altered picture. The text and error helpers
// turn the codes of the GIF layer into the program's own.
std::string GifNoticeText(const gif::GifNotice& notice) {
    const std::string* text = ImageProgramStrings().find(static_cast<int>(notice.message));
    return text != nullptr ? FormatMessage(*text, static_cast<int>(notice.step)) : std::string();
}

std::string GifReadingText(int percent) {
    return FormatMessage("Reading GIF: %d%%", percent);
}

std::string GifWritingText(int percent) {
    return FormatMessage("Writing GIF: %d%%", percent);
}

ImageError ImageErrorOf(gif::GifWriteError error) {
    switch (error) {
    case gif::GifWriteError::OutOfMemory:
        return ImageError::OutOfMemory;
    case gif::GifWriteError::CannotCreate:
        return ImageError::CannotCreateFile;
    case gif::GifWriteError::CannotWrite:
    // Shares the write error, since SaveAsGif checks the picture before it calls the writer.
    case gif::GifWriteError::NotPalettePicture:
        return ImageError::CannotWriteFile;
    }
    return ImageError::CannotWriteFile;
}

// The reader gets this object as its event sink and the writer's callback captures it, so the
// object has to stay in place while either is in use.
GifFiles::GifFiles(ImageProgram& program)
    : m_program(program), m_reader(*this),
      m_writer([this](int percent) { m_program.ui().ShowStatus(GifWritingText(percent)); }) {}

// Called by the reader while it works and by OpenGifFile for the error that ended a read. The
// message value doubles as the string number; the step is passed on for warnings but not for
// information boxes.
void GifFiles::Notice(const gif::GifNotice& notice) {
    const int number = static_cast<int>(notice.message);
    if (notice.information()) {
        m_program.messages().AskQuestion(BoxType{Buttons::Ok, Icon::Information}, number);
    } else {
        m_program.messages().ShowWarning(number, static_cast<int>(notice.step));
    }
}

void GifFiles::Progress(int percent) {
    m_program.ui().ShowStatus(GifReadingText(percent));
}

// The save prompt of Open GIF file saves as GIF. A 24-bit altered picture cannot
// be written as GIF without losing its hidden bits, so it is saved as BMP instead.
bool GifFiles::PromptToSaveAsGif() {
    PictureStore& store = m_program.store();
    // With no hidden file, or with the altered picture already saved, nothing would be lost by
    // going on.
    if (!store.has_hidden_file || store.altered_saved) {
        return true;
    }
    const int answer = m_program.messages().AskQuestion(MB_YESNOCANCEL_QUESTION, IDS_SAVE_BEFORE_CONTINUING);
    if (answer == IDYES) {
        const bool gifWritable = store.altered.present() && gif::IsGifWritable(*store.altered.dib);
        return gifWritable ? SaveAsGif() : m_program.SaveAsBmp();
    }
    // No goes on without saving; Cancel stops the command. After Yes, the outcome of the save
    // decides.
    return answer == IDNO;
}

bool GifFiles::OpenGifFile() {
    const std::optional<ChosenFile> chosen = m_program.messages().ChooseFile(kGifFilter, false);
    if (!chosen) {
        return false;
    }
    // Asked after the file is chosen, so cancelling the file dialog leads to no question about
    // saving.
    if (!PromptToSaveAsGif()) {
        return false;
    }
    const auto bytes = ReadRegularFile(chosen->path);
    if (!bytes) {
        if (bytes.error() == FileBytesError::OutOfMemory) {
            m_program.messages().ShowOutOfMemory();
        } else {
            m_program.messages().ShowWarning(IDS_CANNOT_OPEN);
        }
        return false;
    }
    std::optional<dib::Picture> picture;
    {
        WaitCursor wait(m_program.ui());
        auto read = m_reader.Read(*bytes);
        if (!read) {
            Notice(read.error());
        } else {
            picture = std::move(*read);
        }
    }
    m_program.ui().ShowRestingStatus();
    if (!picture) {
        return false;
    }
    // The reader lives on and is used for the next file, so the store gets its own copy. It is
    // made before the picture is installed, so a failed allocation leaves the store as it was.
    auto extras = std::make_shared<const gif::GifExtras>(m_reader.extras());
    if (!m_program.InstallPicture(std::move(*picture), chosen->title)) {
        return false;
    }
    // Set once the new picture is in, so a failed install does not pair another picture with these
    // extensions.
    m_program.store().originalGif = std::move(extras);
    return true;
}

bool GifFiles::SaveAsGif() {
    PictureStore& store = m_program.store();
    if (!store.altered.present() || !gif::IsGifWritable(*store.altered.dib)) {
        return false;
    }
    // What the GIF written cannot keep is said before it is written.
    const gif::GifExtras* extras = store.originalGif.get();
    std::optional<int> transparent;
    // Without extensions from an opened GIF there is nothing to warn about and no index to look
    // up.
    if (extras != nullptr) {
        if (extras->images > 1) {
            m_program.messages().ShowWarning(IDS_GIF_FIRST_FRAME_ONLY);
        }
        // Compares the original with the altered picture, as the index has to be valid in the one
        // being written. No result with a transparent colour in the original means the
        // transparency is lost.
        transparent = gif::TransparentIndexIn(*store.original.dib, *store.altered.dib, *extras);
        if (extras->transparentColour && !transparent) {
            m_program.messages().ShowWarning(IDS_GIF_TRANSPARENCY_LOST);
        }
    }
    const std::optional<ChosenFile> chosen = m_program.messages().ChooseFile(kGifFilter, true);
    if (!chosen) {
        return false;
    }
    // Declared outside the block, so the wait cursor is gone before an error is reported.
    Status<gif::GifWriteError> saved = Done{};
    {
        WaitCursor wait(m_program.ui());
        saved = m_writer.Save(*store.altered.dib, chosen->path, extras, transparent);
    }
    m_program.ui().ShowRestingStatus();
    if (!saved) {
        return m_program.Report(ImageErrorOf(saved.error()));
    }
    // Lets a later PromptToSaveAsGif pass without asking.
    store.altered_saved = true;
    return true;
}

} // namespace vk::image
