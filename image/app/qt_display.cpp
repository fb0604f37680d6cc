// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/qt_display.h"

#include "platform/qt/clipboard/dib_image.h"

namespace vk::image {

std::unique_ptr<dib::DisplayBitmap> QtDisplayServices::DeviceBitmapFromPicture(const dib::Picture& picture,
                                                                               const dib::Palette*) {
    // A true-colour screen shows every colour of the picture itself; the logical
    // palette only matters to palette displays, which Qt does not drive.
    QImage image = ImageFromPackedDib(picture.block());
    if (image.isNull()) {
        return nullptr;
    }
    return std::make_unique<ImageDisplayBitmap>(std::move(image));
}

const QImage* ImageOf(const dib::DisplayBitmap* bitmap) {
    const auto* ours = dynamic_cast<const ImageDisplayBitmap*>(bitmap);
    return ours != nullptr ? &ours->image() : nullptr;
}

} // namespace vk::image
