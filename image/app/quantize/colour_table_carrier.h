#pragma once
// The image program's way of hiding in a picture with a colour table: ask how
// (conversion choice), then convert to 24 bits or reduce the colours in the
// quantize dialog, and make the altered picture's display bitmap and palette.

#include <QPointer>
#include <QWidget>

#include "image/image_program.h"
#include "image/quantize/reduction_options.h"
#include "shell/settings.h"

namespace vk::quantize_qt {

// `options` lives as long as the program (the settings record); `owner` owns the
// dialogs.
image::ColourTableCarrier MakeColourTableCarrier(quantize::ReductionOptions& options, QWidget* owner);
// The same over the program's [Quantize] settings record: the Advanced Options
// dialog's OK changes the record, which the program saves when it ends.
image::ColourTableCarrier MakeColourTableCarrier(QuantizeOptions& settings, QWidget* owner);

// The two ways, for callers that have already chosen.
bool ConvertTo24BitsAndEmbed(image::ImageProgram& program, std::span<const std::uint8_t> payload,
                             const KeyMaterial& keys);
bool ReduceColoursAndEmbed(image::ImageProgram& program, std::span<const std::uint8_t> payload,
                           const KeyMaterial& keys, const quantize::ReductionOptions& options, QWidget* owner);

} // namespace vk::quantize_qt
