#include "image/app/image_startup.h"

#include "image/app/image_main_window.h"
#include "shell/settings.h"

namespace vk::image {

std::unique_ptr<ImageMainWindow> StartImageProgram() {
    ImageSettings settings;
    LoadSettings(settings.cipher, &settings.quantize);
    auto window = std::make_unique<ImageMainWindow>(settings);
    window->onSaveSettings = [](const ImageSettings& saved) { SaveSettings(saved.cipher, &saved.quantize); };
    window->warnAboutDisplayColours();
    return window;
}

} // namespace vk::image
