#pragma once
// Open GIF file (command 117) and Save as GIF (command 116) over the picture store.
// Both show their own messages and give false for failure or cancel.

namespace vk::image {
class ImageProgram;
}

namespace vk::image_app {

bool OpenGifFile(image::ImageProgram& program);
bool SaveAsGif(image::ImageProgram& program);

} // namespace vk::image_app
