// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Display bitmaps for the screen: a picture becomes a Qt image once, when it is
// installed or altered, and every paint draws that image.

#include <QImage>

#include "platform/dib/display.h"

namespace vk::image {

class ImageDisplayBitmap : public dib::DisplayBitmap {
public:
    explicit ImageDisplayBitmap(QImage image) : m_image(std::move(image)) {}
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

class QtDisplayServices : public dib::DisplayServices {
public:
    // Empty when the picture cannot be turned into an image (memory short).
    std::unique_ptr<dib::DisplayBitmap> DeviceBitmapFromPicture(const dib::Picture& picture,
                                                                const dib::Palette* palette) override;
};

// The image of a display bitmap made by QtDisplayServices; null for any other.
const QImage* ImageOf(const dib::DisplayBitmap* bitmap);

} // namespace vk::image
