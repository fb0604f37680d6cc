// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/clipboard/picture_clipboard.h"

#include "platform/qt/clipboard/dib_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace vk {

bool PictureClipboard::offersPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

bool PictureClipboard::putPicture(std::span<const std::uint8_t> packedDib) {
    const QImage image = ImageFromPackedDib(packedDib);
    if (image.isNull()) {
        return false;
    }
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

std::optional<std::vector<std::uint8_t>> PictureClipboard::takePicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasImage()) {
        return std::nullopt;
    }
    const QImage image = qvariant_cast<QImage>(data->imageData());
    std::vector<std::uint8_t> dib = PackedDibFromImage(image);
    if (dib.empty()) {
        return std::nullopt;
    }
    return dib;
}

} // namespace vk
