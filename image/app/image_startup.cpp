// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/image_startup.h"
#include "shell/embedding_settings.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string_view>

#include "image/app/image_commands.h"
#include "image/app/image_main_window.h"
#include "platform/dib/geometry.h"
#include "shell/qt/qt_user_interface.h"
#include "shell/settings.h"

namespace vk::image {

namespace {

struct Signature {
    std::string_view bytes;
    int command;
};

// A picture format the program opens joins here with its signature.
constexpr std::array kSignatures{
    Signature{"GIF87a", CMD_OPEN_GIF},
    Signature{"GIF89a", CMD_OPEN_GIF},
    Signature{"\x89PNG\r\n\x1a\n", CMD_OPEN_PNG},
    Signature{"\xFF\xD8\xFF", CMD_OPEN_JPEG},
};

} // namespace

int OpenCommandFor(std::span<const std::uint8_t> head) {
    for (const Signature& signature : kSignatures) {
        if (head.size() >= signature.bytes.size() &&
            std::equal(signature.bytes.begin(), signature.bytes.end(), head.begin(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
            return signature.command;
        }
    }
    return CMD_OPEN_BMP;
}

void OpenPicture(ImageMainWindow& window, const QString& path) {
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) {
        head = file.read(16);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.constData());
    window.ui().answerNextFileDialog(path);
    window.runCommand(OpenCommandFor({bytes, static_cast<std::size_t>(head.size())}));
}

std::unique_ptr<ImageMainWindow> StartImageProgram(const std::optional<QString>& picture) {
    ImageSettings settings;
    LoadSettings(settings.cipher, &settings.quantize);
    settings.bitChange = LoadBitChange();
    dib::SetPixelLimit(LoadPixelLimit().value_or(dib::kDefaultPixelLimit));
    auto window = std::make_unique<ImageMainWindow>(settings);
    window->onSaveSettings = [](const ImageSettings& saved) {
        SaveSettings(saved.cipher, &saved.quantize);
        SaveBitChange(saved.bitChange);
    };
    window->warnAboutDisplayColours();
    if (picture) {
        // Once the window is up, so that what the open says has a window to stand over.
        QTimer::singleShot(0, window.get(), [window = window.get(), path = *picture] { OpenPicture(*window, path); });
    }
    return window;
}

} // namespace vk::image
