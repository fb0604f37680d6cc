#pragma once
// The image program's own start-up: the settings file is read before the main
// window exists, the display-colour question is asked before it is shown, and the
// window writes the settings back when it goes.

#include <memory>

namespace vk::image {

class ImageMainWindow;

std::unique_ptr<ImageMainWindow> StartImageProgram();

} // namespace vk::image
