#pragma once
// Open GIF file (command 117) and Save as GIF (command 116) over the picture store.
// Both show their own messages and give false for failure or cancel.

#include "image/gif/gif_reader.h"
#include "image/gif/gif_writer.h"

namespace vk::image {
class ImageProgram;
}

namespace vk::image {

// One per program: the reader keeps its global colour map and the last percentage
// it showed from file to file, the writer its last percentage, so both live as
// long as the window.
class GifFiles : private gif::GifReadEvents {
public:
    explicit GifFiles(image::ImageProgram& program);

    bool OpenGifFile();
    bool SaveAsGif();

private:
    // The reader's notices as the program's boxes, its progress in the status bar.
    void Notice(const gif::GifNotice& notice) override;
    void Progress(int percent) override;
    bool PromptToSaveAsGif();

    image::ImageProgram& m_program;
    gif::GifReader m_reader;
    gif::GifWriter m_writer;
};

} // namespace vk::image
