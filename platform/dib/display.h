// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The seam between pictures and the screen. The core makes display bitmaps and
// palettes only through this interface; the windowed program supplies one that
// builds real images, the command line and tests a headless one.

#include <memory>
#include <optional>

#include "platform/dib/palette.h"
#include "platform/dib/picture.h"

namespace vk::dib {

// A device-dependent rendering of a picture; what it holds is the front end's.
class DisplayBitmap {
public:
    virtual ~DisplayBitmap() = default;
};

class DisplayServices {
public:
    virtual ~DisplayServices() = default;
    // Empty on failure. palette is null for a 24-bit picture.
    virtual std::unique_ptr<DisplayBitmap> DeviceBitmapFromPicture(const Picture& picture, const Palette* palette) = 0;
    // Empty on failure.
    virtual std::optional<Palette> MakePalette(const Picture& picture) { return PaletteFromPicture(picture); }
};

// Makes empty display bitmaps: for programs and tests without a screen.
class HeadlessDisplay : public DisplayServices {
public:
    std::unique_ptr<DisplayBitmap> DeviceBitmapFromPicture(const Picture&, const Palette*) override {
        return std::make_unique<DisplayBitmap>();
    }
};

} // namespace vk::dib
