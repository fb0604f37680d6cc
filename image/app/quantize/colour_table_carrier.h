// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The image program's way of hiding in a picture with a colour table: ask how
// (conversion choice), then convert to 24 bits or reduce the colours in the
// quantize dialog, and make the altered picture's display bitmap and palette.

#include <QPointer>
#include <QWidget>

#include "image/image_program.h"
#include "image/quantize/quantize_settings.h"
#include "shell/settings.h"

namespace vk::image {

// Works over the program's [Quantize] settings record, which lives as long as the
// program: the Advanced Options dialog's OK changes the record, which the program
// saves when it ends. `owner` owns the dialogs.
image::ColourTableCarrier MakeColourTableCarrier(quantize::QuantizeOptions& settings, QWidget* owner);

} // namespace vk::image
